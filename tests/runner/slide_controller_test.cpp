/*
 * Drives the slide controller with scripted pointer positions and keys, and checks how far the
 * runner moves and how its model turns. The tests feed pixels frame by frame and compare the
 * change in local x with the smoothed slide in _slideDir, scaled by _proportion. Smoothing,
 * pointer and position carry over between frames, so loops over several cases lift the pointer or
 * reset these values in between. Oversized swipes and long key holds test the limits on a single
 * step and on the distance from the centre.
 */
#include "runner/slide_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/euler.h"
#include "runner_fixture.h"

namespace Quorvel::Behaviour {
namespace {

using Platform::EulerToQuat;
using Platform::GameObject;

class SlideControllerTest : public Testing::RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    GameObject& follower = Make("Follower");
    runner = &Make("Runner", &follower);
    Make("Collider", runner);
    render = &Make("Render", runner);
    slide = &runner->AddComponent<SlideController>();  // created with widthLimit 1, speed 0.4
    slide->_render(&render->transform());
  }

  // One walk frame with the pointer at x (held unless `lift`).
  float Frame(float x, bool lift = false) {
    const float before = runner->transform().localPosition().x;
    if (lift)
      Pointer().Lift();
    else
      Pointer().Press({x, 500});
    // The engine steps first so that the scripted pointer state is current when the controller
    // reads it.
    engine().StepFixed();
    slide->OnSlideController();
    return runner->transform().localPosition().x - before;
  }

  GameObject* runner = nullptr;
  GameObject* render = nullptr;
  SlideController* slide = nullptr;
};

TEST_F(SlideControllerTest, ProportionComesFromTheScreenWidthAtCreation) {
  // That is 1/432, so one pixel of slide is worth about 0.0023 world units.
  EXPECT_FLOAT_EQ(slide->_proportion, 1.0f / (0.4f * 1080.0f));
}

TEST_F(SlideControllerTest, ThePressFrameOnlyRecordsThePointer) {
  // There is no earlier position to measure from, so 700 becomes the reference point and not a
  // 700-pixel slide.
  EXPECT_EQ(Frame(700), 0.0f);
  EXPECT_EQ(slide->_downPos, 700.0f);
  EXPECT_EQ(slide->_slideDir, 0.0f);
}

TEST_F(SlideControllerTest, SlidesInsideTheDeadZoneNeitherMoveNorTurn) {
  // Steady per-frame movements whose smoothed value never leaves ±0.5 pixels.
  for (float perFrame : {0.5f, -0.5f, 0.3f, 0.0f}) {
    float x = 500;
    Frame(x);
    for (int i = 0; i < 120; ++i) {
      x += perFrame;
      EXPECT_EQ(Frame(x), 0.0f) << perFrame;
    }
    EXPECT_LE(std::abs(slide->_slideDir), 0.5f);
    EXPECT_TRUE(Testing::Near(render->transform().localRotation(), glm::quat(1, 0, 0, 0)));
    // Lifting makes the next case's first frame a fresh press. Without it, going from 560 back to
    // 500 after the first case would count as a 60-pixel swipe.
    Frame(x, true);
  }
}

TEST_F(SlideControllerTest, SmoothedSlideMovesAndTurnsTowardsItsSide) {
  struct Case {
    float perFrame;
    float yaw;
  } cases[] = {{4, 30}, {-4, -30}};
  for (const Case& c : cases) {
    runner->transform().SetLocalPosition({0, 0, 0});
    render->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    // Releasing the pointer keeps the smoothed slide, so without this the -4 case would start near
    // +4 and drift right first.
    slide->_slideDir = 0;
    float x = 500, moved = 0;
    Frame(x);
    // Even with the extra frame checked below, 61 moves of 4 pixels come to about 0.56 units,
    // inside the width limit of 1, so the band does not cut the motion short.
    for (int i = 0; i < 60; ++i) moved += Frame(x += c.perFrame);
    // Converged: 4 px per frame in world units, the same sign as the slide.
    EXPECT_NEAR(slide->_slideDir, c.perFrame, 0.01f);
    EXPECT_GT(moved * c.perFrame, 0.0f);
    EXPECT_NEAR(Frame(x += c.perFrame), c.perFrame * slide->_proportion, 1e-4f);
    EXPECT_TRUE(Testing::Near(render->transform().localRotation(), EulerToQuat({0, c.yaw, 0})))
        << c.yaw;
    Frame(x, true);
  }
}

TEST_F(SlideControllerTest, NoFrameStepsMoreThanTheClampAndTheBandHolds) {
  slide->widthLimit = 1.1f;  // not a whole number of clamped steps
  float x = 0;
  Frame(x);
  float farthest = 0;
  for (int i = 0; i < 40; ++i) {
    const float step = Frame(x += 500);
    EXPECT_LE(std::abs(step), SlideController::kMaxStep + 1e-5f);
    const float lx = runner->transform().localPosition().x;
    // Past the band the runner never goes further out.
    if (farthest > slide->widthLimit) {
      EXPECT_EQ(step, 0.0f);
    }
    // Updated after the check, so the frame that crosses the limit may overshoot by up to one
    // clamped step, and only later frames must stand still.
    farthest = std::max(farthest, lx);
  }
  EXPECT_GT(farthest, slide->widthLimit);
  EXPECT_LE(farthest, slide->widthLimit + SlideController::kMaxStep + 1e-5f);
  // The first steps of a big slide hit the clamp exactly.
  runner->transform().SetLocalPosition({0, 0, 0});
  // Clears the rightward smoothing, which would otherwise weaken the first leftward step. The
  // pointer is still down, so the next frame is a 500-pixel slide.
  slide->_slideDir = 0;
  EXPECT_FLOAT_EQ(Frame(x -= 500), -SlideController::kMaxStep);
}

TEST_F(SlideControllerTest, ReleasedPointerTurnsTheModelBackButKeepsTheSmoothing) {
  float x = 500;
  Frame(x);
  for (int i = 0; i < 30; ++i) Frame(x += 6);
  const float kept = slide->_slideDir;
  for (int i = 0; i < 120; ++i) EXPECT_EQ(Frame(x, true), 0.0f);
  EXPECT_TRUE(Testing::Near(render->transform().localRotation(), glm::quat(1, 0, 0, 0)));
  // Compared exactly: released frames must leave the value untouched, not let it decay.
  EXPECT_EQ(slide->_slideDir, kept);
}

// Keys and pad buttons slide a virtual finger, so the same smoothing, dead zone, clamp and
// band apply as to a swipe.
TEST_F(SlideControllerTest, SteeringKeysSlideTheRunnerUnderTheSwipeLimits) {
  using Platform::KeyCode;
  // Side 0 marks a key that must do nothing: reserving the letter keys silences A and D but leaves
  // the arrows steering.
  struct Case {
    KeyCode key;
    float side;  // +1 right, -1 left
    bool lettersReserved;
  } cases[] = {
      {KeyCode::Right, 1, false}, {KeyCode::Left, -1, false},    {KeyCode::D, 1, false},
      {KeyCode::A, -1, false},    {KeyCode::PadRight, 1, false}, {KeyCode::PadLeft, -1, false},
      {KeyCode::Right, 1, true},  {KeyCode::D, 0, true},         {KeyCode::A, 0, true},
  };
  Platform::Input& input = Platform::Input::Current();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    runner->transform().SetLocalPosition({0, 0, 0});
    render->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    slide->_slideDir = 0;
    if (c.lettersReserved) input.ReserveLetterKeys();
    Pointer().Hold(c.key);
    float farthest = 0;
    for (int i = 0; i < 180; ++i) {
      const float before = runner->transform().localPosition().x;
      engine().StepFixed();
      slide->OnSlideController();
      const float step = runner->transform().localPosition().x - before;
      if (i == 0) {
        EXPECT_EQ(step, 0.0f) << "the first frame is the finger going down";
      }
      EXPECT_LE(std::abs(step), SlideController::kMaxStep + 1e-5f);
      // With side 0 this product is 0 whatever the step, so the check on farthest after the loop
      // covers the reserved keys.
      EXPECT_GE(step * c.side, 0.0f);
      farthest = std::max(farthest, std::abs(runner->transform().localPosition().x));
    }
    if (c.side == 0) {
      EXPECT_EQ(farthest, 0.0f);
    } else {
      EXPECT_GE(farthest, slide->widthLimit);
      EXPECT_LE(farthest, slide->widthLimit + SlideController::kMaxStep + 1e-5f);
      EXPECT_TRUE(Testing::Near(render->transform().localRotation(),
                                EulerToQuat({0, SlideController::kTurnDegrees * c.side, 0})));
    }
    Pointer().Release(c.key);
    if (c.lettersReserved) input.ReleaseLetterKeys();
    // A step with no key held lets the input see the release, so the next case begins with the
    // finger going down again.
    engine().StepFixed();
  }
}

}  // namespace
}  // namespace Quorvel::Behaviour
