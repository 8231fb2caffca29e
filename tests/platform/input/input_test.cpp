#include "platform/input/input.h"

#include <gtest/gtest.h>

#include "platform/input/scripted_input.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

class InputTest : public Testing::EngineTest {
 protected:
  Input& input() { return Input::Current(); }
  ScriptedInput& script() { return *input().scripted(); }
};

TEST_F(InputTest, DownHeldAndUpFollowTheFramesOfAPress) {
  ASSERT_NE(input().scripted(), nullptr) << "headless runs start scripted";
  struct Frame {
    bool press;  // pointer and Space held in this frame
    bool down, held, up;
  };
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
  engine().StepFrames(3);
  EXPECT_TRUE(input().GetPointer());
  EXPECT_EQ(input().pointerPosition(), glm::vec2(130, 200));
  EXPECT_EQ(script().queuedFrames(), 0u);
}

TEST_F(InputTest, SourceCanBeReplaced) {
  struct Always final : InputSource {
    void Sample(InputState& s) override { s.SetKey(KeyCode::D, true); }
  };
  input().SetSource(std::make_unique<Always>());
  EXPECT_EQ(input().scripted(), nullptr);
  engine().StepFixed();
  EXPECT_TRUE(input().GetKeyDown(KeyCode::D));
  EXPECT_THROW(input().SetSource(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace Quorvel::Platform
