// Skinned meshes drawn on the GPU: the joint matrices bend the mesh where the frame shows it,
// in the main pass and into the sun's shadow map, and a skinned renderer takes its pose from the
// clip of its Animator's state.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/clip_sampling.h"
#include "platform/assets/asset_store.h"
#include "platform/assets/model.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_mesh.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "platform/shell/backend_sets.h"
#include "platform/shell/window.h"
#include "support/gl_driver_pin.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

constexpr int kSize = 128;
const glm::vec4 kClear{0, 0, 0, 1};
// The arm's triangle stretched twice along x, so that its parts cover many pixels.
const glm::mat4 kPlace = glm::scale(glm::mat4(1.0f), {2, 1, 1});
// A point inside the triangle at rest only (below the raised tip), and one inside it only once
// the tip has bent down to the world's +x.
const glm::vec3 kRestOnly{-0.06f, 1.5f, 0}, kBentOnly{0.5f, 0.6f, 0};

class SkinnedRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    try {
      window_.emplace(WindowOptions{.width = kSize, .height = kSize, .offscreen = true});
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no OpenGL context can be made here: " << e.what();
    }
    Testing::PinLoadedGlDrivers();  // see gl_driver_pin.h
    engine_ = std::make_unique<Engine>(EngineOptions{.assetsDir = Testing::FixturesDir() / "assets",
                                                     .screenWidth = kSize,
                                                     .screenHeight = kSize},
                                       WindowBackends(*window_));
    model_ = engine_->assets().Load<Model>("Models/Arm");
    ASSERT_TRUE(model_);
    view_ = RenderSystem::LookAtView({0, 1, 4}, {0, 1, 0}, 60.0f, 1.0f);
    material_ = std::make_shared<Material>("Standard");
    material_->SetColor("_Color", {1, 1, 1, 1});
  }
  void TearDown() override {
    engine_.reset();
    window_.reset();
  }
  RenderSystem& renderer() { return engine_->Get<RenderSystem>(); }

  // Whether the frame shows the mesh (anything but the clear colour) where `local` of the arm
  // lands.
  bool Covers(const FrameImage& frame, const glm::vec3& local) const {
    const glm::vec4 clip = view_.projection * view_.view * kPlace * glm::vec4(local, 1);
    const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kSize);
    const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kSize);
    return glm::distance(glm::vec3(frame.Pixel(x, y)), glm::vec3(kClear)) > 0.05f;
  }

  std::optional<Window> window_;
  std::unique_ptr<Engine> engine_;
  std::shared_ptr<Model> model_;
  RenderView view_;
  std::shared_ptr<Material> material_;
};

TEST_F(SkinnedRenderTest, JointMatricesBendTheMeshWithShadowsOnOrOff) {
  const auto mesh = MeshFromModel(*model_, "Skin");
  ASSERT_TRUE(mesh->skinned());
  ASSERT_EQ(mesh->jointCount(), 2);
  std::vector<NodePose> pose;
  std::vector<glm::mat4> rest, bent;
  PoseAt(*model_, nullptr, 0, pose);
  JointMatrices(*model_, 2, pose, rest);
  PoseAt(*model_, model_->FindAnimation("Bend"), 1, pose);
  JointMatrices(*model_, 2, pose, bent);
  const std::vector<glm::mat4> tooFew(1, glm::mat4(1.0f));
  struct Case {
    const char* what;
    const std::vector<glm::mat4>* joints;
    bool bends;
  };
  const std::vector<Case> cases = {{"no joints: the rest pose", nullptr, false},
                                   {"too few joints: the rest pose", &tooFew, false},
                                   {"the rest pose's joints", &rest, false},
                                   {"the bent pose's joints", &bent, true}};
  for (bool shadows : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (shadows ? ", shadows on" : ", shadows off"));
      const std::vector<DrawItem> items = {{mesh.get(), material_.get(), kPlace, c.joints}};
      FrameDescription frame;
      frame.width = frame.height = kSize;
      frame.view = view_;
      frame.view.clearColor = kClear;
      frame.shadows.enabled = shadows;
      frame.items = &items;
      renderer().backend().RenderFrame(frame);
      FrameImage image;
      ASSERT_TRUE(renderer().backend().ReadPixels(image));
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
      EXPECT_EQ(Covers(image, kRestOnly), !c.bends);
      EXPECT_EQ(Covers(image, kBentOnly), c.bends);
      if (shadows) {
        EXPECT_EQ(renderer().backend().stats().shadowCasters, 1);
      }
    }
}

TEST_F(SkinnedRenderTest, ASkinnedRendererTakesThePoseOfItsAnimatorsState) {
  auto controller = [](const char* state, float length) {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip clip;
    clip.name = state;
    clip.length = length;
    c->clips.push_back(clip);
    c->states.push_back({state, 0, 1});
    return c;
  };
  renderer().SetDefaultView(view_);
  GameObject& holder = GameObject::Create("Holder");
  Animator& animator = holder.AddComponent<Animator>();
  GameObject& arm = GameObject::Create("Arm");
  arm.transform().SetParent(&holder.transform());
  arm.transform().SetLocalScale({2, 1, 1});
  auto& skinned = arm.AddComponent<SkinnedMeshRenderer>();
  skinned.SetSharedMaterial(material_);
  struct SetMesh final : FieldVisitor {
    void Visit(std::string_view field, FieldRef ref) override {
      if (field == "mesh") *std::get<std::string*>(ref) = "Models/Arm#Skin";
    }
  } set;
  skinned.Fields(set);

  struct Case {
    const char* state;
    float length;  // of the state's own clip
    int frames;
    bool bends;
  };
  // The model's one-second clip is played over the state's clip: three frames here.
  const std::vector<Case> cases = {{"Bend", 3.0f / 60.0f, 4, true},
                                   {"Bend", 100.0f, 4, false},
                                   {"Idle", 3.0f / 60.0f, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " over " + std::to_string(c.length) + " s");
    animator.SetController(controller(c.state, c.length));
    FrameImage image;
    for (int i = 0; i < c.frames; ++i) {
      engine_->StepFixed();
      ASSERT_TRUE(renderer().CaptureFrame(image));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(Covers(image, kRestOnly), !c.bends);
    EXPECT_EQ(Covers(image, kBentOnly), c.bends);
  }
}

}  // namespace
}  // namespace Quorvel::Platform
