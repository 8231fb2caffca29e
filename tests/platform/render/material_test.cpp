/*
 * Checks how materials hold typed properties and load from JSON, and how mesh renderers share one
 * material or split off a copy. The sharing tests change a material through one holder and look
 * through another to see who is affected. The loading test writes its own asset files, restarts
 * the engine on them and expects each error to carry the JSON path of the bad value. The last test
 * follows a renderer's mesh name to its kind and size, also when the name is written past the
 * setter.
 */
#include "platform/render/material.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instantiate.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

class MaterialTest : public Testing::EngineTest {
 protected:
  // The name may hold folders, as in "Materials/Sky.json", and an ofstream does not create them,
  // so the parent comes first. The stream is a temporary, closed at the end of its statement, so
  // the text is written out before an engine reads it.
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((dir_.path() / name).parent_path());
    std::ofstream(dir_.path() / name) << text;
  }
  Testing::TempDir dir_;
};

TEST_F(MaterialTest, SharedMaterialChangesEveryUserOwnCopyOnlyItself) {
  auto shared = std::make_shared<Material>("Unlit");
  shared->SetColor(glm::vec4(1.0f));
  auto& a = GameObject::Create("10").AddComponent<MeshRenderer>();
  auto& b = GameObject::Create("20").AddComponent<MeshRenderer>();
  a.SetSharedMaterial(shared);
  b.SetSharedMaterial(shared);

  a.sharedMaterial()->SetColor({1, 0, 0, 1});
  EXPECT_EQ(b.sharedMaterial()->color(), glm::vec4(1, 0, 0, 1));

  // The first material() call gives a its own copy, and sharedMaterial() then returns that copy
  // too, so a no longer follows the shared one. Painting the copy black must leave shared, and b
  // with it, at the red set above.
  const std::shared_ptr<Material> own = a.material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(a.material(), own);  // made once, kept
  EXPECT_EQ(a.sharedMaterial(), own);
  own->SetColor({0, 0, 0, 1});
  EXPECT_EQ(shared->color(), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(b.sharedMaterial()->color(), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(own->shader(), "Unlit");

  // A clone of a renderer with an own copy makes its own copy again, not share the first.
  GameObject& clone = Instantiate(a.gameObject());
  auto* cloned = clone.GetComponent<MeshRenderer>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_NE(cloned->material(), own);
}

// Readied, a renderer keeps drawing with the shared material; its own copy, asked for later, is
// the shared material as it is then, named like a clone, and made into the room readied.
TEST_F(MaterialTest, AReadiedOwnCopyIsTheSharedMaterialAsItIsWhenAskedFor) {
  // Run with an asset path and with none, because the own copy's path must match the one Clone()
  // gives in either case.
  for (const std::string path : {"Materials/Board", ""}) {
    auto shared = std::make_shared<Material>("Unlit");
    shared->SetAssetPath(path);
    shared->SetColor({1, 1, 1, 1});
    shared->SetFloat("_Glow", 0.5f);
    auto& r = GameObject::Create("Board").AddComponent<MeshRenderer>();
    r.SetSharedMaterial(shared);
    r.ReadyOwnMaterial();
    EXPECT_EQ(r.sharedMaterial(), shared);
    EXPECT_FALSE(r.hasOwnMaterial());

    shared->SetColor({0, 1, 0, 1});  // changed after the room was made
    shared->SetShader("Standard");
    shared->SetFloat("_Rim", 2.0f);  // one property more than then
    const std::shared_ptr<Material> own = r.material();
    // Taken from the same state as the own copy, the clone is the yardstick for the property count
    // and the asset path.
    const std::shared_ptr<Material> clone = shared->Clone();
    EXPECT_NE(own, shared);
    EXPECT_TRUE(r.hasOwnMaterial());
    EXPECT_EQ(own->color(), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(own->GetFloat("_Glow"), 0.5f);
    EXPECT_EQ(own->GetFloat("_Rim"), 2.0f);
    EXPECT_EQ(own->shader(), "Standard");
    EXPECT_EQ(own->properties().size(), clone->properties().size());
    EXPECT_EQ(own->assetPath(), clone->assetPath()) << path;
    own->SetColor({0, 0, 0, 1});
    EXPECT_EQ(shared->color(), glm::vec4(0, 1, 0, 1));
  }
}

TEST_F(MaterialTest, PropertyKindsAreChecked) {
  Material m("Body");
  m.SetFloat("_ChangeOffset", 0.25f);
  EXPECT_FLOAT_EQ(m.GetFloat("_ChangeOffset"), 0.25f);
  // SetFloat made the property a float, so both reading and writing it as a colour are refused.
  EXPECT_THROW(m.GetColor("_ChangeOffset"), std::out_of_range);
  EXPECT_THROW(m.SetColor("_ChangeOffset", glm::vec4(1)), std::out_of_range);
  try {
    m.GetFloat("_Nope");
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("_Nope"), std::string::npos);
  }
  const auto before = m.version();
  m.SetFloat("_ChangeOffset", 0.5f);
  EXPECT_GT(m.version(), before);
}

TEST_F(MaterialTest, LoadsFromAnAssetFile) {
  Write("Materials/Sky.json", R"({"kind": "material", "shader": "Sky",
      "colors": {"_SkyColor": [0.2, 0.4, 1.0], "_GroundColor": [0, 0, 0, 0.5]},
      "floats": {"_EquatorHeight": 0.3}})");
  // The second entry is a string, so the error path expected below ends in its zero-based index,
  // 1.
  Write("Materials/Bad.json", R"({"kind": "material", "shader": "Sky",
      "colors": {"_SkyColor": [0.2, "x", 1.0]}})");
  Write("Materials/NoShader.json", R"({"kind": "material"})");
  Write("Materials/BadTexture.json", R"({"kind": "material", "shader": "Road",
      "textures": {"_MainTex": "Textures/Missing"}})");
  RestartWith(dir_.path());

  auto sky = assets().Load<Material>("Materials/Sky");
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->shader(), "Sky");
  // Three numbers in the file give an opaque colour, alpha 1; _GroundColor has four and keeps its
  // 0.5.
  EXPECT_EQ(sky->GetColor("_SkyColor"), glm::vec4(0.2f, 0.4f, 1.0f, 1.0f));
  EXPECT_EQ(sky->GetColor("_GroundColor").a, 0.5f);
  EXPECT_FLOAT_EQ(sky->GetFloat("_EquatorHeight"), 0.3f);
  EXPECT_EQ(assets().Load<Material>("Materials/Sky"), sky);  // cached: shared

  // A load that succeeds is reported without stopping the later cases; an exception other than
  // AssetError escapes and ends the test as failed.
  auto expectError = [&](const char* path, const char* jsonPath) {
    try {
      assets().Load<Material>(path);
      ADD_FAILURE() << path << " loaded";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.jsonPath(), jsonPath) << e.what();
    }
  };
  expectError("Materials/Bad", "/colors/_SkyColor/1");
  expectError("Materials/NoShader", "/shader");
  expectError("Materials/BadTexture", "/textures/_MainTex");

  Engine::Current().Get<RenderSettings>().SetSkybox(sky);
  EXPECT_EQ(engine().Get<RenderSettings>().skybox(), sky);
}

TEST_F(MaterialTest, MeshKindsAndBounds) {
  auto& r = GameObject::Create("Board").AddComponent<MeshRenderer>();
  EXPECT_EQ(r.meshKind(), MeshKind::Cube);
  r.SetMesh(MeshKind::Cylinder);
  EXPECT_EQ(r.meshName(), "Cylinder");
  EXPECT_EQ(r.boundsSize(), glm::vec3(1, 2, 1));
  // Ties the order of the name table to the enum: entry i must name the kind whose value is i.
  for (std::size_t i = 0; i < kMeshKindNames.size(); ++i)
    EXPECT_EQ(MeshKindFromName(kMeshKindNames[i]), static_cast<MeshKind>(i));
  EXPECT_FALSE(MeshKindFromName("Teapot"));
  EXPECT_THROW(r.material(), MissingReferenceError);

  // The kind is looked up once; a field write (a prefab override, a copy) must not leave the
  // old kind behind.
  struct SetMeshName final : FieldVisitor {
    std::string name;
    void Visit(std::string_view field, FieldRef ref) override {
      // Writes straight into the renderer's own string, so SetMesh() is not involved.
      if (field == "mesh") *std::get<std::string*>(ref) = name;
    }
  };
  SetMeshName sphere;
  sphere.name = "Sphere";
  r.Fields(sphere);
  EXPECT_EQ(r.meshKindIfKnown(), MeshKind::Sphere);
  EXPECT_EQ(r.boundsSize(), glm::vec3(1, 1, 1));
  // The write itself accepts an unknown name; the lookup afterwards comes back empty or throws,
  // depending on which getter asks.
  SetMeshName teapot;
  teapot.name = "Teapot";
  r.Fields(teapot);
  EXPECT_FALSE(r.meshKindIfKnown());
  EXPECT_THROW(r.meshKind(), std::invalid_argument);
}

}  // namespace
}  // namespace Quorvel::Platform
