// Frames drawn between simulation steps: renderers and the camera are placed part of the way
// from where the last step began to where it ended, and whatever jumped is drawn where it is;
// skinned meshes are posed by their clip between the two steps' times.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/animator.h"
#include "platform/anim/clip_sampling.h"
#include "platform/assets/asset_store.h"
#include "platform/assets/model.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "support/skinned_glb.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

// Moves its object one unit along x each step, and does `then` once in the next step.
class Glide final : public Component {
  // Stands in for game code that moves an object in its update, so the n-th step takes a cube that
  // began at x 0 from n-1 to n.
  QUORVEL_COMPONENT(Glide)
 public:
  // Run after the move of the same step, so whatever the hook sets has the last word on where the
  // object ends up. Tests fill it between two steps to make a change happen inside the step, where
  // the start pose is already on record.
  std::function<void(GameObject&)> then;

 protected:
  void OnUpdate() override {
    transform().Translate({1, 0, 0});
    // The exchange empties the member before the call, so the hook runs once, and it may set a new
    // one without destroying the function that is running.
    if (then) std::exchange(then, {})(gameObject());
  }
};

// The tests step the engine first and then ask for frames at an alpha they choose: 0 is the start
// of the last step and 1 its end. Asking does not advance the world, so one step can be looked at
// with several alphas.
class StepBlendTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Must be on before the steps a test looks at, because a start pose counts only from the step
    // after it is switched on.
    renderer().KeepStepPoses(true);
  }
  RenderSystem& renderer() { return engine().Get<RenderSystem>(); }
  // The cube glides from `at`: after two steps it stands two units further along x, with its last
  // step going from +1 to +2.
  MeshRenderer& AddCube(const std::string& name, const glm::vec3& at = {}) {
    GameObject& object = GameObject::Create(name);
    object.transform().SetPosition(at);
    object.AddComponent<Glide>();
    auto& r = object.AddComponent<MeshRenderer>();
    r.SetSharedMaterial(std::make_shared<Material>("Standard"));  // one each: tells items apart
    return r;
  }
  // A skinned renderer drawing `mesh` below an Animator running `controller`.
  Animator& AddSkinned(const std::string& mesh, std::shared_ptr<AnimatorController> controller) {
    // The animator sits on the parent and the skinned renderer on the child, so the renderer has
    // to find its animator up the hierarchy.
    GameObject& holder = GameObject::Create("holder");
    Animator& animator = holder.AddComponent<Animator>();
    animator.SetController(std::move(controller));
    GameObject& part = GameObject::Create("part");
    part.transform().SetParent(&holder.transform());
    auto& skinned = part.AddComponent<SkinnedMeshRenderer>();
    skinned.SetSharedMaterial(std::make_shared<Material>("Standard"));
    // The mesh is set the way stored fields are filled in: Fields offers each field by name, and
    // the visitor writes through the pointer it is handed. std::get throws if "mesh" is no longer
    // a string field.
    struct SetMesh final : FieldVisitor {
      std::string mesh;
      void Visit(std::string_view field, FieldRef ref) override {
        if (field == "mesh") *std::get<std::string*>(ref) = mesh;
      }
    } set;
    set.mesh = mesh;
    skinned.Fields(set);
    return animator;
  }
  // A state "Bend" that plays the fixture arm's one-second clip of that name over ten steps.
  static std::shared_ptr<AnimatorController> BendOverTenSteps() {
    // Ten steps of 1/60 s make one pass, so a step adds about 0.1 to the normalized time. The
    // model's own clip lasts a second, which is why poses are compared by passes and not by
    // seconds.
    auto controller = std::make_shared<AnimatorController>();
    AnimationClip clip;
    clip.name = "Bend";
    clip.length = 10.0f / 60.0f;
    controller->clips.push_back(clip);
    controller->states.push_back({"Bend", 0, 1});
    return controller;
  }
  // Where `r` is drawn at `alpha` (a NaN position when it is not drawn).
  glm::vec3 Drawn(const Renderer& r, float alpha) {
    // Gathers afresh on each call, finds the renderer's item by its own material and reads the
    // translation from the fourth column of the model matrix.
    renderer().SetStepAlpha(alpha);
    for (const DrawItem& item : renderer().GatherDrawItems())
      if (item.material == r.sharedMaterial().get()) return glm::vec3(item.model[3]);
    // NaN compares unequal to everything, so an object that is not drawn cannot pass a Near check.
    return glm::vec3(NAN);
  }
};

// The tolerance is an absolute distance, wide enough for float rounding at the small coordinates
// used here.
MATCHER_P(Near, expected, "") { return glm::distance(arg, expected) < 1e-5f; }

TEST_F(StepBlendTest, FramesBetweenStepsDrawThePoseBetweenTheirPoses) {
  MeshRenderer& cube = AddCube("cube");
  engine().StepFrames(2);  // the second step goes from x 1 to x 2
  EXPECT_THAT(Drawn(cube, 0.0f), Near(glm::vec3(1, 0, 0)));
  EXPECT_THAT(Drawn(cube, 0.5f), Near(glm::vec3(1.5f, 0, 0)));
  EXPECT_THAT(Drawn(cube, 1.0f), Near(glm::vec3(2, 0, 0)));
  EXPECT_THAT(Drawn(cube, 3.0f), Near(glm::vec3(2, 0, 0))) << "never past the last step";

  // A turn blends too (the cube turns a quarter turn in the next step).
  cube.gameObject().GetComponent<Glide>()->then = [](GameObject& o) {
    o.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  };
  engine().StepFixed();
  renderer().SetStepAlpha(0.5f);
  const glm::mat4 model = renderer().GatherDrawItems().front().model;
  // The start is written out by hand, since the cube itself has already moved on to the end pose.
  const glm::mat4 start = glm::translate(glm::mat4(1.0f), glm::vec3(2, 0, 0));
  const glm::mat4 end = cube.transform().localToWorldMatrix();
  // The blend is linear on the matrix columns. Halfway, the x axis is the mean of (1,0,0) and
  // (0,0,-1), which is (0.5,0,-0.5) and shorter than one; a blend of the rotations would keep its
  // length and fail here.
  for (int c = 0; c < 4; ++c)
    EXPECT_THAT(glm::vec3(model[c]), Near(glm::vec3((start[c] + end[c]) * 0.5f))) << c;
}

TEST_F(StepBlendTest, TheSteppedWorldIsDrawnWhenNotKeptWhenPausedAndInCapturedFrames) {
  MeshRenderer& cube = AddCube("cube");
  engine().StepFrames(2);
  renderer().KeepStepPoses(false);
  EXPECT_THAT(Drawn(cube, 0.5f), Near(glm::vec3(2, 0, 0))) << "not kept (offscreen)";
  // Switching back on must not bring back the start of an earlier step: until a new step has run
  // there is nothing to blend from, so the cube stays at 2 and not at 1.5.
  renderer().KeepStepPoses(true);
  EXPECT_THAT(Drawn(cube, 0.5f), Near(glm::vec3(2, 0, 0))) << "kept from the next step on";
  engine().StepFixed();
  EXPECT_THAT(Drawn(cube, 0.5f), Near(glm::vec3(2.5f, 0, 0)));

  engine().SetPaused(true);
  // The paused step has to replace the start pose as well. If the start stayed at 2, the cube
  // would be drawn at 2.5 for as long as the pause lasts.
  engine().StepFixed();
  EXPECT_THAT(Drawn(cube, 0.5f), Near(glm::vec3(3, 0, 0))) << "a paused step stands still";
  engine().SetPaused(false);
  engine().StepFixed();
  // Shows that blending is back, from 3 to 4, so the next check can only see 4 because of the
  // screenshot.
  ASSERT_THAT(Drawn(cube, 0.5f), Near(glm::vec3(3.5f, 0, 0)));

  // The pending request is enough to turn blending off, as Drawn only gathers items and renders no
  // frame.
  renderer().CaptureScreenshot(Testing::AssetsDir() / "never-written.png");
  EXPECT_THAT(Drawn(cube, 0.5f), Near(glm::vec3(4, 0, 0))) << "a screenshot shows the step";
}

TEST_F(StepBlendTest, WhatJumpedInTheStepIsDrawnWhereItIs) {
  // Each case changes the cube within its third step; `snaps` tells whether it must then be drawn
  // at its end pose even at alpha 0.5.
  struct Case {
    const char* what;
    std::function<void(GameObject&)> jump;
    bool snaps;
  } cases[] = {
      {"plain motion (blended)", [](GameObject&) {}, false},
      {"moved and marked jumped",
       [](GameObject& o) {
         o.transform().SetPosition({40, 0, 0});
         o.transform().MarkJumped();
       },
       true},
      {"parked and handed out again elsewhere",
       [](GameObject& o) {
         // The object is active both before and after the step, so comparing its state at the two
         // ends would miss that it was away in between.
         o.SetActive(false);
         o.transform().SetPosition({40, 0, 0});
         o.SetActive(true);
       },
       true},
      {"put under another object",
       [](GameObject& o) {
         GameObject& holder = GameObject::Create("holder");
         holder.transform().SetPosition({0, 30, 0});
         // Passing false keeps the local placement, so the cube leaps 30 units up with its new
         // parent, from (2,0,0) to (3,30,0).
         o.transform().SetParent(&holder.transform(), false);
       },
       true},
      {"its parent marked jumped", [](GameObject& o) { o.transform().parent()->MarkJumped(); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& parent = GameObject::Create(std::string("parent of ") + c.what);
    MeshRenderer& cube = AddCube(c.what);
    cube.transform().SetParent(&parent.transform());
    engine().StepFrames(2);
    // Set after two steps so that the cube already has a start pose; a new cube would be drawn in
    // place anyway and prove nothing.
    cube.gameObject().GetComponent<Glide>()->then = c.jump;
    engine().StepFixed();
    const glm::vec3 now(cube.transform().position());
    // Compared exactly on purpose: a snapped cube is drawn at its very position, while the plain
    // one is at 2.5 when its position is 3.
    EXPECT_EQ(Drawn(cube, 0.5f) == now, c.snaps);
    // Also proves that the cube is drawn at all, since a missing one gives NaN and would pass the
    // check above when `snaps` is false.
    EXPECT_THAT(Drawn(cube, 1.0f), Near(now));
    // A cube that was put under another holder is not destroyed with this parent. It cannot
    // disturb the next case, because Drawn looks for the material of one renderer.
    scene().Destroy(parent);
    engine().StepFixed();
  }
}

TEST_F(StepBlendTest, ACubeMadeInTheStepIsDrawnWhereItIsMade) {
  MeshRenderer& first = AddCube("first");
  engine().StepFrames(2);
  MeshRenderer* made = nullptr;
  first.gameObject().GetComponent<Glide>()->then = [&](GameObject&) {
    // Created during the update of another object, so the new cube has no pose from the start of
    // this step.
    made = &AddCube("made", {0, 5, 0});
  };
  engine().StepFixed();
  ASSERT_NE(made, nullptr);
  // x is still 0, so the new cube's own Glide has not run in the step that made it.
  EXPECT_THAT(Drawn(*made, 0.5f), Near(glm::vec3(0, 5, 0)));
}

TEST_F(StepBlendTest, TheCameraIsSeenFromBetweenItsSteps) {
  GameObject& eye = GameObject::Create("eye");
  eye.SetTag("MainCamera");
  eye.AddComponent<Camera>();
  eye.AddComponent<Glide>();
  // The cast is unchecked and relies on the test engine drawing with the null backend, which keeps
  // the view of the last frame.
  auto& null = static_cast<NullRenderBackend&>(renderer().backend());
  engine().StepFrames(2);
  renderer().SetStepAlpha(0.5f);
  engine().RenderFrame();
  EXPECT_THAT(null.lastView().position, Near(glm::vec3(1.5f, 0, 0)));
  // The view matrix must take the blended eye position to the origin; this catches a matrix still
  // built from the stepped camera while the position alone is blended.
  EXPECT_THAT(glm::vec3(null.lastView().view * glm::vec4(1.5f, 0, 0, 1)), Near(glm::vec3(0)));

  // The camera goes from 2 to 3 in this step and alpha is still 0.5, so without the mark it would
  // be seen from 2.5.
  eye.GetComponent<Glide>()->then = [](GameObject& o) { o.transform().MarkJumped(); };
  engine().StepFixed();
  engine().RenderFrame();
  EXPECT_THAT(null.lastView().position, Near(glm::vec3(3, 0, 0))) << "a jumped camera";
}

TEST_F(StepBlendTest, SkinnedMeshesArePosedBetweenTheirSteps) {
  RestartWith(Testing::FixturesDir() / "assets");
  // RestartWith brings up a new engine, so the setting made in SetUp has to be made again on its
  // renderer.
  renderer().KeepStepPoses(true);
  // The fixture arm's clip over ten steps, in a state that a trigger enters again.
  auto controller = BendOverTenSteps();
  controller->parameters.push_back({"Again", AnimatorParameterKind::Trigger});
  // The transition leads from the only state back to itself, which sets the clip's time back when
  // the trigger fires.
  controller->transitions.push_back({0, 0, {{0, true}}, {}});
  Animator& animator = AddSkinned("Models/Arm#Skin", controller);
  const std::shared_ptr<Model> model = engine().assets().Load<Model>("Models/Arm");
  ASSERT_TRUE(model);

  // The tip joint's matrix drawn at `alpha`, and the one the clip gives after `passes`.
  auto drawn = [&](float alpha) {
    renderer().SetStepAlpha(alpha);
    const DrawItem& item = renderer().GatherDrawItems().front();
    // A missing joint list is reported as a failure, and the identity returned below lets the test
    // go on without reading a null pointer.
    EXPECT_NE(item.joints, nullptr);
    return item.joints ? item.joints->at(1) : glm::mat4(1.0f);
  };
  // Works out the expected matrix straight from the model, without the renderer or the animator:
  // 0.35 passes of a one-second clip are sampled at 0.35 s.
  auto clipAt = [&](float passes) {
    const ModelAnimation* bend = model->FindAnimation("Bend");
    std::vector<NodePose> pose;
    std::vector<glm::mat4> joints;
    PoseAt(*model, bend, passes * bend->length, pose);
    JointMatrices(*model, 2, pose, joints);
    return joints.at(1);
  };
  // Takes the worst of the four column distances, so an error in the turn counts as much as one in
  // the position.
  auto near = [](const glm::mat4& a, const glm::mat4& b) {
    float d = 0;
    for (int c = 0; c < 4; ++c) d = std::max(d, glm::distance(a[c], b[c]));
    return d < 1e-4f;
  };
  engine().StepFrames(3);
  // Read right before and after a single step, so the two times are the ends between which that
  // step is drawn.
  const float before = animator.normalizedTime();
  engine().StepFixed();
  const float after = animator.normalizedTime();
  ASSERT_GT(after, before);
  EXPECT_TRUE(near(drawn(0.0f), clipAt(before)));
  EXPECT_TRUE(near(drawn(0.5f), clipAt((before + after) / 2)));
  EXPECT_FALSE(near(drawn(0.5f), clipAt(after))) << "the step's two poses must differ";
  EXPECT_TRUE(near(drawn(1.0f), clipAt(after)));

  // A state entered again in the step is drawn as the step left it, not back through the clip.
  engine().StepFrames(2);
  // The trigger only takes effect in the next step, so the time read below is still that of the
  // old pass.
  animator.SetTrigger("Again");
  const float later = animator.normalizedTime();
  engine().StepFixed();
  ASSERT_LT(animator.normalizedTime(), later);
  // Blending the times would go wrong here: from 0.6 back to 0, halfway would pose the arm at 0.3,
  // a moment that belongs to neither pass.
  EXPECT_TRUE(near(drawn(0.5f), clipAt(animator.normalizedTime())));
}

TEST_F(StepBlendTest, AOneJointSkinIsDrawnAsAPlainMeshPlacedByItsJoint) {
  // The fixture arm with its skin cut down to the tip joint, which the clip turns.
  Testing::GlbParts parts = Testing::SkinnedArmParts();
  // Changes the first match only. The assertion stops the test's edits from silently doing nothing
  // when the fixture's text changes, though it leaves just the lambda and not the test.
  auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = parts.json.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    parts.json.replace(at, from.size(), to);
  };
  replace("\"joints\":[0,1]", "\"joints\":[1]");
  // The accessor shrinks from two entries to one along with the joint list.
  replace("{\"bufferView\":4,\"componentType\":5126,\"count\":2",
          "{\"bufferView\":4,\"componentType\":5126,\"count\":1");
  // Joint numbers in a vertex are places in the skin's own list, so with a single joint left only
  // 0 is valid.
  parts.bin[80] = 0;  // the top corner's joint: the only one
  Testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "Models");
  const std::vector<unsigned char> bytes = Testing::GlbBytes(parts);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the engine starts on the folder.
  std::ofstream(dir.path() / "Models" / "Tip.glb", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  RestartWith(dir.path());
  renderer().KeepStepPoses(true);
  const Animator& animator = AddSkinned("Models/Tip#Skin", BendOverTenSteps());
  const std::shared_ptr<Model> model = engine().assets().Load<Model>("Models/Tip");
  ASSERT_TRUE(model);
  engine().StepFrames(4);
  // At alpha 1 the drawn pose is the one the step ended with, which is the time the animator
  // reports below.
  renderer().SetStepAlpha(1.0f);
  const DrawItem item = renderer().GatherDrawItems().front();
  std::vector<NodePose> pose;
  std::vector<glm::mat4> joints;
  const ModelAnimation* bend = model->FindAnimation("Bend");
  PoseAt(*model, bend, animator.normalizedTime() * bend->length, pose);
  JointMatrices(*model, 2, pose, joints);
  EXPECT_EQ(item.joints, nullptr) << "drawn without skinning";
  // The tip is joint 0 in the shortened list. Holder and part both stand at the origin unturned,
  // so the joint's matrix alone must be the whole model matrix.
  for (int c = 0; c < 4; ++c)
    EXPECT_THAT(glm::vec3(item.model[c]), Near(glm::vec3(joints.at(0)[c]))) << c;
}

}  // namespace
}  // namespace Quorvel::Platform
