// Model assets: a glTF binary read into the world's left-handed space, and the errors of a
// missing or damaged file.

#include "platform/assets/model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/anim/clip_sampling.h"
#include "platform/assets/asset_store.h"
#include "support/skinned_glb.h"
#include "support/test_engine.h"

namespace Quorvel::Testing {
namespace {

using Platform::AssetError;
using Platform::Model;
using ::testing::HasSubstr;

std::vector<unsigned char> FixtureBytes() {
  std::ifstream in(FixturesDir() / "assets" / "Models" / "Fixture.glb", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ModelTest : public EngineTest {
 protected:
  void SetUp() override { RestartWith(FixturesDir() / "assets"); }
  std::shared_ptr<Model> Fixture() { return assets().Load<Model>("Models/Fixture"); }
};

TEST_F(ModelTest, ReadsTheNodeTreeInTheWorldsSpace) {
  const auto model = Fixture();
  ASSERT_TRUE(model);
  const Platform::ModelNode* holder = model->FindNode("Holder");
  const Platform::ModelNode* fin = model->FindNode("Fin");
  const Platform::ModelNode* marker = model->FindNode("Marker");
  ASSERT_TRUE(holder && fin && marker);
  EXPECT_EQ(holder->parent, -1);
  ASSERT_EQ(holder->children.size(), 1u);
  EXPECT_EQ(&model->nodes()[static_cast<std::size_t>(holder->children[0])], fin);
  EXPECT_EQ(&model->nodes()[static_cast<std::size_t>(fin->parent)], holder);
  // Blender's (0, 0, 2) is up; its (1, 0, 0) is the file's +x, the world's -x.
  EXPECT_EQ(holder->position, glm::vec3(0, 2, 0));
  EXPECT_EQ(fin->position, glm::vec3(-1, 0, 0));
  EXPECT_EQ(marker->mesh, -1);
  EXPECT_NE(fin->mesh, -1);
  EXPECT_EQ(model->FindNode("Nope"), nullptr);
}

TEST_F(ModelTest, MeshesHaveNormalsTextureCoordinatesAndTheWorldsWinding) {
  const auto model = Fixture();
  ASSERT_TRUE(model);
  const Platform::ModelMesh& mesh = model->MeshOfNode("Fin");
  ASSERT_EQ(mesh.vertices.size(), 24u);
  ASSERT_EQ(mesh.indices.size(), 36u);
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const auto& v : mesh.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    EXPECT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1);
  }
  // Blender's 2 x 1 x 0.5 box: its depth is the world's z, its height the world's y.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(lo, glm::vec3(-1, -0.25f, -0.5f), 1e-5f)));
  EXPECT_TRUE(glm::all(glm::epsilonEqual(hi, glm::vec3(1, 0.25f, 0.5f), 1e-5f)));
  // Every face points where its corners' normals do, wound as the built-in meshes are.
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    const auto& a = mesh.vertices[mesh.indices[i]];
    const auto& b = mesh.vertices[mesh.indices[i + 1]];
    const auto& c = mesh.vertices[mesh.indices[i + 2]];
    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    EXPECT_GT(glm::dot(face, a.normal), 0.0f) << "triangle " << i / 3;
  }
  ASSERT_EQ(mesh.submeshes.size(), 1u);
  EXPECT_EQ(mesh.submeshes[0].indexCount, 36u);
}

TEST_F(ModelTest, MaterialsKeepTheirBaseColourAndTexture) {
  const auto model = Fixture();
  ASSERT_TRUE(model);
  ASSERT_EQ(model->materials().size(), 2u);
  const Platform::ModelMaterial& checked = model->materials()[0];
  const Platform::ModelMaterial& red = model->materials()[1];
  EXPECT_EQ(checked.name, "Checked");
  ASSERT_TRUE(checked.baseColorTexture);
  EXPECT_EQ(checked.baseColorTexture->width(), 2);
  // Rows from the top: the top-left texel is red, the top-right green.
  const auto& px = checked.baseColorTexture->rgba();
  EXPECT_EQ(std::vector<int>(px.begin(), px.begin() + 8),
            (std::vector<int>{255, 0, 0, 255, 0, 255, 0, 255}));
  EXPECT_EQ(red.name, "Red");
  EXPECT_FALSE(red.baseColorTexture);
  EXPECT_TRUE(glm::all(glm::epsilonEqual(red.baseColor, glm::vec4(0.8f, 0.1f, 0.1f, 1), 1e-5f)));
  EXPECT_EQ(model->MeshOfNode("Pebble").submeshes[0].material, 1);
}

TEST_F(ModelTest, AMissingModelIsNoAssetAndAMissingNodeIsNamed) {
  EXPECT_EQ(assets().Load<Model>("Models/Missing"), nullptr);
  const auto model = Fixture();
  ASSERT_TRUE(model);
  for (const char* node : {"Nope", "Marker"}) {
    try {
      model->MeshOfNode(node);
      ADD_FAILURE() << node << " gave a mesh";
    } catch (const AssetError& e) {
      EXPECT_THAT(e.what(), HasSubstr("Models/Fixture.glb"));
      EXPECT_THAT(e.what(), HasSubstr(std::string("'") + node + "'"));
    }
  }
}

std::vector<unsigned char> Replaced(std::vector<unsigned char> bytes, const std::string& from,
                                    const std::string& to) {
  std::string text(bytes.begin(), bytes.end());
  const std::size_t at = text.find(from);
  if (at == std::string::npos || from.size() != to.size()) return {};
  std::copy(to.begin(), to.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

TEST(ModelDamage, DamagedFilesFailNamingTheFileAndThePlace) {
  const std::vector<unsigned char> good = FixtureBytes();
  ASSERT_GT(good.size(), 100u);
  EXPECT_NO_THROW(Model::Parse(good, "Models/Good.glb"));
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* place;  // what the message must name besides the file
  };
  const std::vector<Case> cases = {
      {"cut in half",
       {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)},
       ""},
      {"not glTF", {'h', 'e', 'l', 'l', 'o'}, ""},
      {"an accessor longer than its data", Replaced(good, "\"count\":24", "\"count\":99"),
       "mesh 0"},
      {"a node its own child", Replaced(good, "\"children\":[0]", "\"children\":[1]"),
       "node 1 'Holder'"},
      {"a mesh that is not there", Replaced(good, "\"mesh\":0", "\"mesh\":7"), "node 0 'Fin'"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.what << ": the fixture no longer has the text to change";
    try {
      Model::Parse(c.bytes, "Models/Damaged.glb");
      ADD_FAILURE() << c.what << " was read";
    } catch (const AssetError& e) {
      EXPECT_THAT(e.what(), HasSubstr("Models/Damaged.glb")) << c.what;
      EXPECT_THAT(e.what(), HasSubstr(c.place)) << c.what;
    }
  }
}

TEST(ModelSkin, ReadsJointsWeightsInverseBindsAndClipsInTheWorldsSpace) {
  const auto model = Model::Parse(GlbBytes(SkinnedArmParts()), "Models/Arm.glb");
  const Platform::ModelNode* skinNode = model->FindNode("Skin");
  ASSERT_TRUE(skinNode);
  EXPECT_EQ(skinNode->skin, 0);
  const Platform::ModelMesh& mesh = model->MeshOfNode("Skin");
  ASSERT_TRUE(mesh.skinned());
  ASSERT_EQ(mesh.joints.size(), 3u);
  EXPECT_EQ(mesh.joints[2], glm::u16vec4(1, 0, 0, 0));
  // The file's weights (2, 0, 0, 0) come out summing to one.
  EXPECT_EQ(mesh.weights[2], glm::vec4(1, 0, 0, 0));
  ASSERT_EQ(model->skins().size(), 1u);
  const Platform::ModelSkin& skin = model->skins()[0];
  EXPECT_EQ(skin.joints, (std::vector<int>{0, 1}));
  ASSERT_EQ(skin.inverseBinds.size(), 2u);
  EXPECT_EQ(skin.inverseBinds[1] * glm::vec4(0, 1, 0, 1), glm::vec4(0, 0, 0, 1));
  EXPECT_EQ(skin.inverseBinds[0], glm::mat4(1.0f));

  const Platform::ModelAnimation* bend = model->FindAnimation("Bend");
  const Platform::ModelAnimation* hop = model->FindAnimation("Hop");
  ASSERT_TRUE(bend && hop);
  EXPECT_EQ(model->FindAnimation("Nope"), nullptr);
  EXPECT_FLOAT_EQ(bend->length, 1.0f);
  ASSERT_EQ(bend->channels.size(), 1u);
  const Platform::ModelChannel& turn = bend->channels[0];
  EXPECT_EQ(turn.node, 1);
  EXPECT_EQ(turn.target, Platform::ChannelTarget::Rotation);
  EXPECT_EQ(turn.interpolation, Platform::ChannelInterpolation::Linear);
  // A turn about the file's z turns the other way about the world's z.
  EXPECT_TRUE(
      glm::all(glm::epsilonEqual(turn.values[1], glm::vec4(0, 0, -0.7071068f, 0.7071068f), 1e-6f)));
  const Platform::ModelChannel& step = hop->channels[0];
  EXPECT_EQ(step.target, Platform::ChannelTarget::Translation);
  EXPECT_EQ(step.interpolation, Platform::ChannelInterpolation::Step);
  EXPECT_EQ(step.values[1], glm::vec4(-3, 0, 0, 0));
}

TEST(ModelSkin, DamagedSkinsAndClipsFailNamingTheFileAndThePlace) {
  auto json = [](std::string from, std::string to) {
    return [from, to](GlbParts& g) {
      const std::size_t at = g.json.find(from);
      if (at == std::string::npos) throw std::logic_error("the fixture has no " + from);
      g.json.replace(at, from.size(), to);
    };
  };
  auto bin = [](std::size_t offset, float value) {
    return [offset, value](GlbParts& g) { std::memcpy(&g.bin[offset], &value, sizeof value); };
  };
  struct Case {
    const char* what;
    std::function<void(GlbParts&)> damage;
    const char* place;  // what the message must name besides the file
  };
  const std::vector<Case> cases = {
      {"a vertex on a joint the skin lacks", [](GlbParts& g) { g.bin[80] = 5; }, "node 2 'Skin'"},
      {"weights of nothing", bin(84, 0.0f), "mesh 0 'Skin'"},
      {"key times out of order", bin(260, 2.0f), "animation 0 'Bend' channel 0 (node 'Tip')"},
      {"weights without joints", json("\"JOINTS_0\":2,", ""), "mesh 0 'Skin'"},
      {"a joint that is no node", json("\"joints\":[0,1]", "\"joints\":[0,9]"), "skin 0 'Arm'"},
      {"too few inverse binds",
       json("\"count\":2,\"type\":\"MAT4\"", "\"count\":1,\"type\":\"MAT4\""), "skin 0 'Arm'"},
      {"a channel on no node", json("\"node\":1,", "\"node\":8,"), "animation 0 'Bend' channel 0"},
      {"an unread interpolation", json("\"LINEAR\"", "\"CUBICSPLINE\""), "node 'Tip'"},
      {"morph weights", json("\"path\":\"translation\"", "\"path\":\"weights\""),
       "animation 1 'Hop' channel 0 (node 'Root')"},
      {"a skin that is not there", json("\"skin\":0", "\"skin\":3"), "node 2 'Skin'"},
  };
  for (const Case& c : cases) {
    GlbParts parts = SkinnedArmParts();
    c.damage(parts);
    try {
      Model::Parse(GlbBytes(parts), "Models/Damaged.glb");
      ADD_FAILURE() << c.what << " was read";
    } catch (const AssetError& e) {
      EXPECT_THAT(e.what(), HasSubstr("Models/Damaged.glb")) << c.what;
      EXPECT_THAT(e.what(), HasSubstr(c.place)) << c.what;
    }
  }
}

TEST(RunnerModel, LimbsWingsAndFinsBendAtTheirMiddleJointsInTheirClips) {
  const auto model = Model::Load(AssetsDir() / "Models" / "Runner.glb", "Models/Runner.glb");
  for (const char* clip : {"Idle", "Walk", "Fly", "Swim", "Defeat", "Spin"})
    EXPECT_TRUE(model->FindAnimation(clip)) << clip;
  struct Case {
    const char* part;
    const char* clip;
    float time;       // into the one-second clip
    glm::vec3 outer;  // the way to the part's far end, in its own space
    glm::vec3 along;  // the way its far end must move
  };
  // The left knee bends most halfway through its swing, the right half a walk later; elbows
  // bring the hands forward; the outer wing trails down as the wing rises, the outer fin as the
  // fin beats down.
  const std::vector<Case> cases = {
      {"LegL", "Walk", 0.25f, {0, -1, 0}, {0, 0, -1}},
      {"LegR", "Walk", 0.75f, {0, -1, 0}, {0, 0, -1}},
      {"Arms/ArmL", "Walk", 0.75f, {0, -1, 0}, {0, 0, 1}},
      {"Arms/ArmR", "Walk", 0.25f, {0, -1, 0}, {0, 0, 1}},
      {"FlyWings/WingL", "Fly", 0.25f, {-1, 0, 0}, {0, -1, 0}},
      {"FlyWings/WingR", "Fly", 0.25f, {1, 0, 0}, {0, -1, 0}},
      {"FinL/Shape", "Swim", 0.25f, {-1, 0, 0}, {0, -1, 0}},
      {"FinR/Shape", "Swim", 0.25f, {1, 0, 0}, {0, -1, 0}},
  };
  std::vector<Platform::NodePose> pose;
  std::vector<glm::mat4> joints;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    const Platform::ModelNode* node = model->FindNode(c.part);
    ASSERT_TRUE(node && node->skin >= 0);
    const Platform::ModelMesh& mesh = model->MeshOfNode(c.part);
    ASSERT_TRUE(mesh.skinned());
    const int index = static_cast<int>(node - model->nodes().data());
    Platform::PoseAt(*model, model->FindAnimation(c.clip), c.time, pose);
    Platform::JointMatrices(*model, index, pose, joints);
    std::size_t far = 0, near = 0;
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
      const float d = glm::dot(mesh.vertices[v].position, c.outer);
      if (d > glm::dot(mesh.vertices[far].position, c.outer)) far = v;
      if (d < glm::dot(mesh.vertices[near].position, c.outer)) near = v;
    }
    auto posed = [&](std::size_t v) {
      glm::vec4 p(0.0f);
      for (int k = 0; k < 4; ++k)
        p += mesh.weights[v][k] *
             (joints[mesh.joints[v][k]] * glm::vec4(mesh.vertices[v].position, 1.0f));
      return glm::vec3(p);
    };
    // In the part's own units (its prefab object is scaled): the root end stays where it was.
    EXPECT_LT(glm::distance(posed(near), mesh.vertices[near].position), 1e-3f);
    const float moved = glm::dot(posed(far) - mesh.vertices[far].position, c.along);
    EXPECT_GT(moved, 0.3f);
  }
}

// The grown forms' skinned parts in the body's space: a part's skin hangs its joints below
// nodes that undo the part's prefab frame, so that frame is the inverse of where they hang.
class PosedRunner {
 public:
  PosedRunner() : model_(Model::Load(AssetsDir() / "Models" / "Runner.glb", "Models/Runner.glb")) {}
  const Model& model() const { return *model_; }

  // Vertices of `part` in the body's space at rest and as `clip` at `time` poses them.
  void Pose(const std::string& part, const char* clip, float time, std::vector<glm::vec3>& rest,
            std::vector<glm::vec3>& posed) {
    const Platform::ModelNode* node = model_->FindNode(part);
    ASSERT_TRUE(node && node->skin >= 0) << part << " has no skin";
    const int index = static_cast<int>(node - model_->nodes().data());
    const Platform::ModelMesh& mesh = model_->MeshOfNode(part);
    ASSERT_TRUE(mesh.skinned());
    const Platform::ModelAnimation* animation = model_->FindAnimation(clip);
    ASSERT_TRUE(animation) << clip;
    std::vector<Platform::NodePose> pose;
    Platform::PoseAt(*model_, nullptr, 0, pose);
    const int hang = model_
                         ->nodes()[static_cast<std::size_t>(
                             model_->skins()[static_cast<std::size_t>(node->skin)].joints.front())]
                         .parent;
    const glm::mat4 frame = glm::inverse(Global(pose, hang)) * Global(pose, index);
    Platform::PoseAt(*model_, animation, time, pose);
    std::vector<glm::mat4> joints;
    Platform::JointMatrices(*model_, index, pose, joints);
    rest.clear();
    posed.clear();
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
      const glm::vec4 p(mesh.vertices[v].position, 1.0f);
      glm::vec4 moved(0.0f);
      for (int k = 0; k < 4; ++k) moved += mesh.weights[v][k] * (joints[mesh.joints[v][k]] * p);
      rest.push_back(glm::vec3(frame * p));
      posed.push_back(glm::vec3(frame * moved));
    }
  }

 private:
  glm::mat4 Global(const std::vector<Platform::NodePose>& pose, int i) const {
    glm::mat4 m(1.0f);
    for (int at = i; at >= 0; at = model_->nodes()[static_cast<std::size_t>(at)].parent)
      m = pose[static_cast<std::size_t>(at)].Matrix() * m;
    return m;
  }
  std::shared_ptr<Model> model_;
};

TEST(RunnerModel, GrownFormsBendAtTheirJointsInEveryClipOfTheirStates) {
  PosedRunner runner;
  for (const char* clip : {"RunToSwim", "DownSwim", "Chazi", "Win"})
    EXPECT_TRUE(runner.model().FindAnimation(clip)) << clip;
  struct Case {
    const char* part;
    const char* clip;
    float time;
    glm::vec3 outer;  // the way to the part's far end, in the body's space
    glm::vec3 along;  // the way its far end must move
    float metres;     // at least this far
  };
  // The mer-tail's kick is a wave about the body's x, its lowest end swinging back when the
  // wave's crest reaches it; the fish tail's outer half flaps up across its flat; the bird's
  // shin swings back at the knee; heads nod forward at each footfall.
  const std::vector<Case> cases = {
      {"MerTail", "Swim", 0.375f, {0, -1, 0}, {0, 0, -1}, 0.08f},
      {"MerTail", "DownSwim", 0.375f, {0, -1, 0}, {0, 0, -1}, 0.1f},
      {"MerTail", "RunToSwim", 1.0f, {0, -1, 0}, {0, 0, -1}, 0.15f},
      {"Tail/Shape", "Swim", 0.5f, {0, 0, -1}, {0, 1, 0}, 0.05f},
      {"FlyLegL", "Walk", 0.25f, {0, -1, 0}, {0, 0, -1}, 0.1f},
      {"FlyLegR", "Fly", 0.5f, {0, -1, 0}, {0, 0, -1}, 0.15f},
      {"FlyHead", "Walk", 0.25f, {0, 1, 0}, {0, 0, 1}, 0.03f},
      {"Head", "Walk", 0.25f, {0, 1, 0}, {0, 0, 1}, 0.03f},
      {"SwimHead", "DownSwim", 0.0f, {0, 1, 0}, {0, 0, -1}, 0.1f},
      {"LegL", "Win", 0.0f, {0, -1, 0}, {0, 0, -1}, 0.1f},
      {"Arms/ArmR", "Chazi", 0.0f, {0, -1, 0}, {0, 0, 1}, 0.1f},
  };
  std::vector<glm::vec3> rest, posed;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " in " + c.clip);
    runner.Pose(c.part, c.clip, c.time, rest, posed);
    if (HasFatalFailure()) continue;
    std::size_t far = 0, near = 0;
    for (std::size_t v = 0; v < rest.size(); ++v) {
      if (glm::dot(rest[v], c.outer) > glm::dot(rest[far], c.outer)) far = v;
      if (glm::dot(rest[v], c.outer) < glm::dot(rest[near], c.outer)) near = v;
    }
    EXPECT_GT(glm::dot(posed[far] - rest[far], c.along), c.metres);
    if (std::string(c.part) != "MerTail" && std::string(c.part).find("Head") == std::string::npos) {
      EXPECT_LT(glm::distance(posed[near], rest[near]), 1e-3f) << "the root end stays";
    }
  }
}

TEST(RunnerModel, WhatHangsOnABendingPartMovesWithIt) {
  PosedRunner runner;
  struct Case {
    const char* piece;
    const char* host;
    const char* clip;
    float time;
  };
  // Eyes, beaks, crests and the crown nod with their heads; the fluke kicks with the tail's
  // end; the claws step with the shins.
  const std::vector<Case> cases = {
      {"Head/EyeL", "Head", "Walk", 0.25f},
      {"FlyHead/Beak", "FlyHead", "Walk", 0.25f},
      {"FlyHead/Crest", "FlyHead", "Fly", 0.5f},
      {"FlyParts/Crown", "FlyHead", "Walk", 0.25f},
      {"SwimHead/Mouth", "SwimHead", "DownSwim", 0.5f},
      {"MerTail/Fluke", "MerTail", "Swim", 0.375f},
      {"MerTail/Fluke", "MerTail", "Chazi", 0.3f},
      {"FlyLegL/Claw", "FlyLegL", "Walk", 0.25f},
  };
  std::vector<glm::vec3> pieceRest, piecePosed, hostRest, hostPosed;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.piece) + " on " + c.host + " in " + c.clip);
    runner.Pose(c.piece, c.clip, c.time, pieceRest, piecePosed);
    runner.Pose(c.host, c.clip, c.time, hostRest, hostPosed);
    if (HasFatalFailure()) continue;
    // The piece moves rigidly: the turn and shift that take three of its vertices where they
    // go, applied to the host's vertex nearest the piece, must take it where the host goes.
    std::size_t h = 0;
    float best = INFINITY;
    for (std::size_t v = 0; v < hostRest.size(); ++v)
      for (std::size_t p = 0; p < pieceRest.size(); p += 7)
        if (const float d = glm::distance(hostRest[v], pieceRest[p]); d < best) {
          best = d;
          h = v;
        }
    auto frameOf = [](const std::vector<glm::vec3>& ps, std::size_t a, std::size_t b,
                      std::size_t c) {
      const glm::vec3 x = glm::normalize(ps[b] - ps[a]);
      const glm::vec3 z = glm::normalize(glm::cross(x, ps[c] - ps[a]));
      return glm::mat4(glm::vec4(x, 0), glm::vec4(glm::cross(z, x), 0), glm::vec4(z, 0),
                       glm::vec4(ps[a], 1));
    };
    const std::size_t n = pieceRest.size();
    const glm::mat4 motion = frameOf(piecePosed, 0, n / 3, 2 * n / 3) *
                             glm::inverse(frameOf(pieceRest, 0, n / 3, 2 * n / 3));
    EXPECT_GT(glm::distance(hostPosed[h], hostRest[h]), 0.01f) << "the host moves there";
    EXPECT_LT(glm::distance(glm::vec3(motion * glm::vec4(hostRest[h], 1)), hostPosed[h]), 2e-3f);
  }
}

}  // namespace
}  // namespace Quorvel::Testing
