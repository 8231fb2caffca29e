/*
 * Checks how Input turns sampled states into down, held and up answers, and how keys and pointer
 * become taps, pauses and slides. Tests set the state on the scripted source, run a step so the
 * engine samples it, then ask Input. The order matters: a change to the script shows up with the
 * next step, and the down and up answers last a single step.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include "platform/input/scripted_input.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

class InputTest : public Testing::EngineTest {
 protected:
  Input& input() { return Input::Current(); }
  // Valid while the scripted source is in place: scripted() gives null once SetSource has put in
  // another kind, and this would dereference it.
  ScriptedInput& script() { return *input().scripted(); }
};

TEST_F(InputTest, DownHeldAndUpFollowTheFramesOfAPress) {
  ASSERT_NE(input().scripted(), nullptr) << "headless runs start scripted";
  struct Frame {
    bool press;  // pointer and Space held in this frame
    bool down, held, up;
  };
  // Two held frames show that down does not repeat, two free frames that up does not, and the last
  // press that down comes back after a release.
  const Frame frames[] = {
      {false, false, false, false}, {true, true, true, false},    {true, false, true, false},
      {false, false, false, true},  {false, false, false, false}, {true, true, true, false},
  };
  int i = 0;
  for (const Frame& f : frames) {
    if (f.press) {
      script().Press({10, 20});
      script().Hold(KeyCode::Space);
    } else {
      script().Lift();
      script().Release(KeyCode::Space);
    }
    engine().StepFixed();
    EXPECT_EQ(input().GetPointerDown(), f.down) << "frame " << i;
    EXPECT_EQ(input().GetPointer(), f.held) << "frame " << i;
    EXPECT_EQ(input().GetPointerUp(), f.up) << "frame " << i;
    EXPECT_EQ(input().GetKeyDown(KeyCode::Space), f.down) << "frame " << i;
    EXPECT_EQ(input().GetKey(KeyCode::Space), f.held) << "frame " << i;
    EXPECT_EQ(input().GetKeyUp(KeyCode::Space), f.up) << "frame " << i;
    EXPECT_FALSE(input().GetKey(KeyCode::A));
    ++i;
  }
}

TEST_F(InputTest, QueuedFramesPlayOnceEachThenTheLastStateStays) {
  InputState a;
  a.pointerHeld = true;
  a.pointerPosition = {100, 200};
  // Copied from a so that the pointer stays held: the second frame is a move within the same
  // press, not a new down.
  InputState b = a;
  b.pointerPosition = {130, 200};
  script().QueueFrame(a);
  script().QueueFrame(b);

  engine().StepFixed();
  EXPECT_TRUE(input().GetPointerDown());
  EXPECT_EQ(input().pointerPosition(), glm::vec2(100, 200));
  engine().StepFixed();
  EXPECT_FALSE(input().GetPointerDown());
  EXPECT_EQ(input().pointerPosition(), glm::vec2(130, 200));
  // The queue is empty by now, so these three steps sample the last queued state again.
  engine().StepFrames(3);
  EXPECT_TRUE(input().GetPointer());
  EXPECT_EQ(input().pointerPosition(), glm::vec2(130, 200));
  EXPECT_EQ(script().queuedFrames(), 0u);
}

TEST_F(InputTest, SourceCanBeReplaced) {
  // Holds D at each sample, so the first step after the swap sees a fresh key down.
  struct Always final : InputSource {
    void Sample(InputState& s) override { s.SetKey(KeyCode::D, true); }
  };
  input().SetSource(std::make_unique<Always>());
  EXPECT_EQ(input().scripted(), nullptr);
  engine().StepFixed();
  EXPECT_TRUE(input().GetKeyDown(KeyCode::D));
  EXPECT_THROW(input().SetSource(nullptr), std::invalid_argument);
}

TEST_F(InputTest, TapAndPauseComeFromEitherKeyOrThePad) {
  struct Case {
    KeyCode key;
    bool tap, pause;
    InputDevice device;
  } cases[] = {
      {KeyCode::Space, true, false, InputDevice::Keyboard},
      {KeyCode::Return, true, false, InputDevice::Keyboard},
      {KeyCode::PadA, true, false, InputDevice::Gamepad},
      {KeyCode::Escape, false, true, InputDevice::Keyboard},
      {KeyCode::PadStart, false, true, InputDevice::Gamepad},
      {KeyCode::P, false, false, InputDevice::Keyboard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    // A pointer press and lift first make Pointer the last device, so the device checked below
    // must come from this case's key and not from the case before. P shows that a key with no tap
    // or pause still counts as keyboard use.
    script().Press({1, 1});
    engine().StepFixed();
    script().Lift();
    engine().StepFixed();
    EXPECT_EQ(input().lastDevice(), InputDevice::Pointer);
    script().Hold(c.key);
    engine().StepFixed();
    EXPECT_EQ(input().GetTapDown(), c.tap);
    EXPECT_EQ(input().GetPauseDown(), c.pause);
    EXPECT_EQ(input().lastDevice(), c.device);
    // With the key still held, the down answers end after one step while the held tap goes on.
    engine().StepFixed();
    EXPECT_FALSE(input().GetTapDown());
    EXPECT_EQ(input().GetTap(), c.tap);
    EXPECT_FALSE(input().GetPauseDown());
    script().Release(c.key);
    engine().StepFixed();
  }
}

// The finger slides at a fixed rate; handing over between it and the pointer is a new press,
// so a slide never jumps by the distance between them.
TEST_F(InputTest, SteeringSlidesAVirtualFingerThatGivesWayToThePointer) {
  script().Hold(KeyCode::Right);
  engine().StepFixed();
  EXPECT_TRUE(input().GetSlideDown());
  EXPECT_EQ(input().steer(), 1.0f);
  const float start = input().slideX();
  engine().StepFixed();
  EXPECT_FALSE(input().GetSlideDown());
  // The rate is in screens per second, so one of 60 steps a second moves a 1080 wide screen's
  // share of it. The start was read after the first step, which leaves exactly one step's slide
  // between the two readings.
  const float perFrame = Input::kFingerScreensPerSecond * 1080.0f / 60.0f;
  EXPECT_NEAR(input().slideX() - start, perFrame, 1e-3f);

  script().Press({300, 10});
  engine().StepFixed();
  // Right is still held here, yet the pointer takes over with a slide down of its own, and slideX
  // goes straight to the pointer's 300.
  EXPECT_TRUE(input().GetSlideDown());
  EXPECT_EQ(input().slideX(), 300.0f);
  script().Lift();
  engine().StepFixed();
  EXPECT_TRUE(input().GetSlideDown()) << "back to the finger";

  script().Hold(KeyCode::Left);  // both: they cancel out
  engine().StepFixed();
  EXPECT_EQ(input().steer(), 0.0f);
  EXPECT_FALSE(input().GetSlide());
}

}  // namespace
}  // namespace Quorvel::Platform
