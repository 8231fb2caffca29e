// Renderers that draw a mesh of a model ("MODEL#NODE"), and the errors naming what is missing.

#include "platform/render/model_mesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/assets/asset_error.h"
#include "platform/assets/asset_store.h"
#include "platform/assets/model.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

using ::testing::HasSubstr;

class ModelMeshTest : public Testing::EngineTest {
 protected:
  // Every test here starts on the fixture assets, which is where "Models/Fixture" is found.
  void SetUp() override { RestartWith(Testing::FixturesDir() / "assets"); }
  RenderSystem& renderer() { return engine().Get<RenderSystem>(); }
  // Makes a renderer with a material of its own and writes the mesh name through the field
  // visitor, because SetMesh() takes a MeshKind and cannot express "MODEL#NODE". The name is not
  // resolved here: a missing model or node shows up only when the draw items are gathered, which
  // the error test relies on.
  MeshRenderer& Add(const std::string& mesh) {
    auto& r = GameObject::Create("Part").AddComponent<MeshRenderer>();
    r.SetSharedMaterial(std::make_shared<Material>("Standard"));
    struct SetMesh final : FieldVisitor {
      // Held by reference, which is enough because the visitor is used and gone before Add()
      // returns.
      const std::string& name;
      explicit SetMesh(const std::string& n) : name(n) {}
      void Visit(std::string_view field, FieldRef ref) override {
        if (field == "mesh") *std::get<std::string*>(ref) = name;
      }
    } set(mesh);
    r.Fields(set);
    return r;
  }
};

TEST(ModelMeshName, SplitsAtTheHash) {
  struct Case {
    const char* name;
    bool split;
    const char* model;
    const char* node;
  };
  // Both halves must be non-empty for a split, so "#FinL" and "Models/Runner#" are refused just
  // like a plain "Cube". A slash after the hash belongs to the node name.
  for (const Case& c : {Case{"Models/Runner#FinL", true, "Models/Runner", "FinL"},
                        Case{"Models/Runner#FinL/Shape", true, "Models/Runner", "FinL/Shape"},
                        Case{"Cube", false, "", ""}, Case{"#FinL", false, "", ""},
                        Case{"Models/Runner#", false, "", ""}}) {
    std::string_view model, node;
    EXPECT_EQ(Renderer::SplitModelMesh(c.name, model, node), c.split) << c.name;
    // The two views are compared only after a successful split; a refused name promises nothing
    // about them.
    if (c.split) {
      EXPECT_EQ(model, c.model);
      EXPECT_EQ(node, c.node);
    }
  }
}

TEST_F(ModelMeshTest, ARendererDrawsTheNodesMeshOnceMade) {
  Add("Models/Fixture#Fin");
  Add("Models/Fixture#Fin");
  Add("Cube");
  // Gathering is what resolves the names, so the two fixture renderers get their mesh here.
  const auto& items = renderer().GatherDrawItems();
  ASSERT_EQ(items.size(), 3u);
  // Picks the model's mesh out of the three items in whatever order they come. The hash in the
  // mesh name keeps the built-in cube out, which the vertex count alone might not.
  const Mesh* fin = nullptr;
  for (const DrawItem& item : items)
    if (item.mesh->vertices().size() == 24 && item.mesh->name().find('#') != std::string::npos) {
      if (fin) {
        EXPECT_EQ(item.mesh, fin) << "the two renderers share one mesh";
      }
      fin = item.mesh;
    }
  ASSERT_TRUE(fin);
  // A box with four vertices for each of six faces has 24 vertices and 12 triangles, so 36
  // indices. The extents are half sizes: this one is 2 wide and 0.5 high.
  EXPECT_EQ(fin->indices().size(), 36u);
  EXPECT_NEAR(fin->bounds().extents.x, 1.0f, 1e-5f);
  EXPECT_NEAR(fin->bounds().extents.y, 0.25f, 1e-5f);
}

TEST_F(ModelMeshTest, AMissingModelOrNodeIsAnErrorNamingIt) {
  struct Case {
    const char* mesh;
    const char* named;
  };
  // The cases fail one step later each time: no model file, a model without that node, and a node
  // that is there but carries no mesh.
  for (const Case& c :
       {Case{"Models/Missing#Fin", "Models/Missing.glb"}, Case{"Models/Fixture#Nope", "'Nope'"},
        Case{"Models/Fixture#Marker", "'Marker' has no mesh"}}) {
    MeshRenderer& r = Add(c.mesh);
    try {
      renderer().GatherDrawItems();
      ADD_FAILURE() << c.mesh << " was drawn";
    } catch (const AssetError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.named)) << c.mesh;
    }
    // Without this the failing renderer would be gathered again in the next case and could throw
    // first, hiding the error that case is about.
    r.gameObject().SetActive(false);
  }
}

// Headless runs never draw, so a prefab naming a node its model lacks would only fail in a
// window: every model mesh the game's assets name must be there, with triangles.
TEST(GameModels, EveryModelMeshTheAssetsNameIsInItsModel) {
  AssetStore store(Testing::AssetsDir());
  // Counts the names found, so that a walk that finds nothing cannot pass.
  std::size_t named = 0;
  // A std::function because the lambda calls itself for nested values. It visits every object and
  // array, so a mesh name is found however deep its game object is nested.
  std::function<void(const nlohmann::json&, const std::string&)> walk =
      [&](const nlohmann::json& j, const std::string& file) {
        if (j.is_object()) {
          for (auto it = j.begin(); it != j.end(); ++it) {
            std::string_view model, node;
            // Names without a model part, such as "Cube", do not split and are passed over.
            if (it.key() == "mesh" && it->is_string() &&
                Renderer::SplitModelMesh(it->get_ref<const std::string&>(), model, node)) {
              ++named;
              const auto found = store.Load<Model>(model);
              // A failed ASSERT leaves only this call of walk, so the rest of the object is
              // skipped while the other objects and files are still checked.
              ASSERT_TRUE(found) << file << " names the model " << model;
              EXPECT_FALSE(MeshFromModel(*found, node)->indices().empty()) << file << ": " << node;
            }
            walk(*it, file);
          }
        } else if (j.is_array()) {
          for (const auto& e : j) walk(e, file);
        }
      };
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Testing::AssetsDir()))
    if (entry.path().extension() == ".json") {
      std::ifstream in(entry.path());
      // Malformed JSON throws here and fails the test.
      walk(nlohmann::json::parse(in), entry.path().string());
    }
  // The runner's parts, the pickups, coins, gates, doors and scenery.
  EXPECT_GE(named, 100u);
}

// The runner lands on a board's collider, so a board drawn with a model's mesh must fill that
// box exactly: no gap to fall past, no edge standing beyond it.
TEST(GameModels, AModelMeshOnABoxColliderFillsTheBox) {
  AssetStore store(Testing::AssetsDir());
  std::size_t boxed = 0;
  std::function<void(const nlohmann::json&, const std::string&)> walk =
      [&](const nlohmann::json& j, const std::string& file) {
        if (j.is_array()) {
          for (const auto& e : j) walk(e, file);
          return;
        }
        if (!j.is_object()) return;
        if (const auto parts = j.find("components"); parts != j.end() && parts->is_array()) {
          // Mesh and box are collected over the whole component list before they are compared, so
          // it does not matter which of the two the file lists first.
          std::string mesh;
          std::optional<glm::vec3> box;
          for (const auto& c : *parts) {
            if (c.value("type", "") == "MeshRenderer") mesh = c.value("mesh", "");
            // Triggers are left out since nothing can land on them. A collider without a size
            // counts as a 1 by 1 by 1 box.
            if (c.value("type", "") == "BoxCollider" && !c.value("isTrigger", false)) {
              const auto size = c.value("size", std::vector<float>{1, 1, 1});
              box = glm::vec3(size[0], size[1], size[2]);
            }
          }
          std::string_view model, node;
          if (box && Renderer::SplitModelMesh(mesh, model, node)) {
            ++boxed;
            const auto found = store.Load<Model>(model);
            ASSERT_TRUE(found) << file << " names the model " << model;
            // The mesh must be centred on its own origin as well as the right size. A box 4 wide,
            // for example, needs a centre at 0 and an extent of 2 on that axis.
            const Bounds b = MeshFromModel(*found, node)->bounds();
            for (int axis = 0; axis < 3; ++axis) {
              EXPECT_NEAR(b.center[axis], 0.0f, 1e-4f) << file << ": " << mesh;
              EXPECT_NEAR(b.extents[axis] * 2, (*box)[axis], 1e-4f) << file << ": " << mesh;
            }
          }
        }
        // Goes on into children and other nested values whether or not this object was a board.
        for (auto it = j.begin(); it != j.end(); ++it) walk(*it, file);
      };
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Testing::AssetsDir()))
    if (entry.path().extension() == ".json") {
      std::ifstream in(entry.path());
      walk(nlohmann::json::parse(in), entry.path().string());
    }
  // The ten boards of each finale of every level.
  EXPECT_GE(boxed, 100u);
}

// The arch past the boards is scaled from the unit shapes it was first drawn with (a post from
// the unit cylinder, the banner from the unit cube): its modelled meshes must fill those boxes,
// or the arch grows or shrinks against the finale around it.
TEST(GameModels, TheFinishArchIsModelledInTheBoxesOfItsShapes) {
  AssetStore store(Testing::AssetsDir());
  // The posts are 2 high because the unit cylinder is, and the unit cube gives the banner 1 on
  // each axis.
  const std::map<std::string, glm::vec3> unitBox = {
      {"PostL", {1, 2, 1}}, {"PostR", {1, 2, 1}}, {"Banner", {1, 1, 1}}};
  int levels = 0;
  for (int level = 1; level <= 5; ++level) {
    const auto file = Testing::AssetsDir() / "Levels" / ("L" + std::to_string(level) + ".json");
    std::ifstream in(file);
    const nlohmann::json root = nlohmann::json::parse(in);
    int parts = 0;
    // The flag tells whether some ancestor is named "Frame". It is needed because a part is known
    // by its name alone, and the same name elsewhere in a level must not be counted.
    std::function<void(const nlohmann::json&, bool)> walk = [&](const nlohmann::json& j,
                                                                bool inArch) {
      if (j.is_array()) {
        for (const auto& e : j) walk(e, inArch);
        return;
      }
      if (!j.is_object()) return;
      const std::string name = j.value("name", "");
      if (const auto box = unitBox.find(name); inArch && box != unitBox.end()) {
        ++parts;
        std::string mesh;
        for (const auto& c : j.value("components", nlohmann::json::array()))
          if (c.value("type", "") == "MeshRenderer") mesh = c.value("mesh", "");
        std::string_view model, node;
        ASSERT_TRUE(Renderer::SplitModelMesh(mesh, model, node))
            << file << ": the arch's " << name << " draws '" << mesh << "'";
        const Bounds b = MeshFromModel(*store.Load<Model>(model), node)->bounds();
        for (int axis = 0; axis < 3; ++axis) {
          EXPECT_NEAR(b.center[axis], 0.0f, 1e-4f) << mesh;
          EXPECT_NEAR(b.extents[axis] * 2, box->second[axis], 1e-4f) << mesh;
        }
      }
      // Once set, the flag stays set for everything below. The "Frame" object itself is still
      // visited without it.
      for (auto it = j.begin(); it != j.end(); ++it) walk(*it, inArch || name == "Frame");
    };
    walk(root, false);
    // A level without arch parts is not reported here, but it leaves the count short of five and
    // fails the last check.
    if (parts == 0) continue;
    ++levels;
    EXPECT_EQ(parts, 3) << file;
  }
  EXPECT_EQ(levels, 5);
}

}  // namespace
}  // namespace Quorvel::Platform
