/*
 * Feeds made-up SDL events through SDL's queue into an SdlInput and checks what the game sees at
 * each fixed step. The helpers push events, a pump hands them to the source's own queue, and
 * StepFixed makes the engine sample that queue. Several steps may follow one pump, so the tests
 * pin down how events are shared out: in order, with a change that would hide an earlier one kept
 * for a later step. The last test checks the latency statistics alone, without SDL or an engine.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/input.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

// Touch places are fractions of this size, so a finger at (0.5, 0.25) is expected at (100, 100).
constexpr glm::vec2 kWindow{200.0f, 400.0f};

// Events pushed through SDL's own queue, pumped into an SdlInput the engine samples per step.
class SdlInputTest : public Testing::EngineTest {
 protected:
  // SDL's events are started before the engine and shut down after it, so the queue is there for
  // the engine's whole life.
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    EngineTest::SetUp();
    // The first function leaves places as they are, so expected positions can be read straight off
    // the pushed events. The second gives the same window size whatever it is asked for.
    auto source = std::make_unique<SdlInput>([](const glm::vec2& p) { return p; },
                                             [](std::uint32_t) { return kWindow; });
    // Taken before the move, as Input owns the source afterwards. The pointer is good as long as
    // that source stays set.
    sdl_ = source.get();
    Input::Current().SetSource(std::move(source));
  }
  void TearDown() override {
    EngineTest::TearDown();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative
  // number on failure, so anything but 1 fails the test.
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    // Motion and button events are different members of SDL's event union, so the place has to be
    // written to the one that belongs to the type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    Push(e);
  }
  static void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  static void Key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    Push(e);
  }
  // A touch as SDL reports it: the finger, and the mouse event it makes up from it.
  static void Touch(Uint32 fingerType, SDL_FingerID finger, float x, float y) {
    const Uint32 mouseType = fingerType == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN
                             : fingerType == SDL_FINGERUP ? SDL_MOUSEBUTTONUP
                                                          : SDL_MOUSEMOTION;
    Mouse(mouseType, static_cast<int>(x * kWindow.x), static_cast<int>(y * kWindow.y),
          SDL_TOUCH_MOUSEID);
    Finger(fingerType, finger, x, y);
  }

  // What the game sees, step by step, after a rendered frame's events were pumped.
  struct Seen {
    int downs = 0, ups = 0;
    std::vector<glm::vec2> positions;  // while held
  };
  // Queues the waiting events before the first step, so the steps have to divide them up among
  // themselves. A step where the pointer is up adds no position, which makes the number of
  // positions the number of held steps.
  Seen StepAfterPump(int steps) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) sdl_->Queue(event);
    Seen seen;
    for (int i = 0; i < steps; ++i) {
      engine().StepFixed();
      const Input& input = Input::Current();
      seen.downs += input.GetPointerDown();
      seen.ups += input.GetPointerUp();
      if (input.GetPointer()) seen.positions.push_back(input.pointerPosition());
    }
    return seen;
  }

  SdlInput* sdl_ = nullptr;
};

TEST_F(SdlInputTest, APressAndReleaseInOneFrameAreADownInOneStepAndAnUpInTheNext) {
  Mouse(SDL_MOUSEMOTION, 5, 6);
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  Mouse(SDL_MOUSEBUTTONUP, 11, 21);
  Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  SDL_Event event;
  while (SDL_PollEvent(&event)) sdl_->Queue(event);
  const Input& input = Input::Current();

  // The first step takes the move and the press. The release would undo that press, so it waits,
  // and Escape waits behind it. The second step takes the release and Escape down, the third
  // Escape up.
  engine().StepFixed();
  EXPECT_TRUE(input.GetPointerDown());
  EXPECT_EQ(input.pointerPosition(), glm::vec2(10, 20));
  EXPECT_FALSE(input.GetKeyDown(KeyCode::Escape)) << "events are taken in order";
  engine().StepFixed();
  EXPECT_TRUE(input.GetPointerUp());
  EXPECT_EQ(input.pointerPosition(), glm::vec2(11, 21));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
  engine().StepFixed();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Escape));
  EXPECT_EQ(sdl_->queuedEvents(), 0u);
  engine().StepFixed();
  EXPECT_FALSE(input.GetKeyUp(KeyCode::Escape) || input.GetKey(KeyCode::Escape));
  EXPECT_FALSE(input.GetPointerUp() || input.GetPointer());
}

TEST_F(SdlInputTest, ATouchIsOnePressAtTheFingersPlace) {
  Touch(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
  Touch(SDL_FINGERMOTION, 7, 0.75f, 0.5f);
  Touch(SDL_FINGERUP, 7, 0.75f, 0.5f);
  // Six steps are more than the events need, so a press or lift reported twice would show in the
  // counts.
  const Seen seen = StepAfterPump(6);
  EXPECT_EQ(seen.downs, 1);
  EXPECT_EQ(seen.ups, 1);
  ASSERT_FALSE(seen.positions.empty());
  // The first held step must show where the finger landed, 0.5 x 200 and 0.25 x 400, and not the
  // move to (150, 200) queued right behind it.
  EXPECT_EQ(seen.positions.front(), glm::vec2(100, 100));

  // The mouse events SDL makes up from touches are not a second pointer of their own.
  Mouse(SDL_MOUSEBUTTONDOWN, 20, 20, SDL_TOUCH_MOUSEID);
  Mouse(SDL_MOUSEMOTION, 30, 30, SDL_TOUCH_MOUSEID);
  Mouse(SDL_MOUSEBUTTONUP, 30, 30, SDL_TOUCH_MOUSEID);
  const Seen made = StepAfterPump(3);
  EXPECT_EQ(made.downs + made.ups, 0);
  // Still the finger's last place, 0.75 x 200 and 0.5 x 400: the made-up events neither press nor
  // move the pointer.
  EXPECT_EQ(Input::Current().pointerPosition(), glm::vec2(150, 200));
}

TEST_F(SdlInputTest, OnlyTheFirstFingerSteers) {
  Touch(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  Touch(SDL_FINGERDOWN, 2, 0.1f, 0.1f);
  Touch(SDL_FINGERMOTION, 2, 0.2f, 0.2f);
  Touch(SDL_FINGERMOTION, 1, 0.25f, 0.5f);
  Seen seen = StepAfterPump(3);
  EXPECT_EQ(seen.downs, 1);
  ASSERT_EQ(seen.positions.size(), 3u);
  // The first finger's 0.25 x 200 and 0.5 x 400. The second finger's last move would have given
  // (40, 80).
  EXPECT_EQ(seen.positions.back(), glm::vec2(50, 200));

  Touch(SDL_FINGERUP, 2, 0.2f, 0.2f);
  seen = StepAfterPump(2);
  EXPECT_EQ(seen.ups, 0) << "the second finger's lift is not the pointer's";
  EXPECT_EQ(seen.positions.size(), 2u);

  Touch(SDL_FINGERUP, 1, 0.25f, 0.5f);
  Touch(SDL_FINGERDOWN, 2, 0.9f, 0.9f);
  seen = StepAfterPump(3);
  EXPECT_EQ(seen.ups, 1);
  EXPECT_EQ(seen.downs, 1) << "once the first is up, the next finger down steers";
  ASSERT_FALSE(seen.positions.empty());
  EXPECT_EQ(seen.positions.back(), glm::vec2(180, 360));
}

// Each event's wait is counted once, by the step that takes it: an event held back for the
// next step waits for that one.
TEST_F(SdlInputTest, EachEventsWaitIsCountedByTheStepThatTakesIt) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  Key(SDL_KEYUP, SDL_SCANCODE_SPACE);
  Key(SDL_KEYDOWN, SDL_SCANCODE_Z);  // not a key the game reads: never queued
  SDL_Event event;
  const Uint32 queuedAt = SDL_GetTicks();
  // Forty milliseconds back, or 0 when SDL's clock has not got that far, as the unsigned
  // subtraction would wrap round.
  const Uint32 stamp = queuedAt > 40 ? queuedAt - 40 : 0;
  while (SDL_PollEvent(&event)) {
    // SDL stamps an event as it is pushed, so the test's own stamp can go on only after polling.
    event.common.timestamp = stamp;
    sdl_->Queue(event);
  }
  engine().StepFixed();
  // Space down is counted here and Space up by the next step. The third step finds nothing to
  // take, so the count stays at 2.
  EXPECT_EQ(sdl_->latency().count(), 1u);
  engine().StepFixed();
  EXPECT_EQ(sdl_->latency().count(), 2u);
  engine().StepFixed();
  EXPECT_EQ(sdl_->latency().count(), 2u);
  // A lower bound, as the clock may have moved on between reading queuedAt and the steps.
  EXPECT_GE(sdl_->latency().medianMs(), queuedAt - stamp);
  EXPECT_GE(sdl_->latency().maxMs(), sdl_->latency().medianMs());

  // From a start on, what was stamped before it is left out.
  Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  while (SDL_PollEvent(&event)) {
    event.common.timestamp = stamp;
    sdl_->Queue(event);
  }
  // SDL's clock moves in whole milliseconds: at most one to wait for it to pass the stamp.
  while (SDL_GetTicks() <= stamp) continue;
  sdl_->MeasureLatencyFromNow();
  engine().StepFixed();
  // The key press still reaches the game; it is just its wait that goes uncounted, and the two
  // earlier waits are kept.
  EXPECT_TRUE(Input::Current().GetKeyDown(KeyCode::Space));
  EXPECT_EQ(sdl_->latency().count(), 2u);
}

TEST(EventLatency, MedianAndLongestWait) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> events;  // stamp, taken
    std::uint32_t median, max;
  } cases[] = {
      {"none", {}, 0, 0},
      {"one", {{100, 107}}, 7, 7},
      {"odd count", {{0, 3}, {10, 30}, {5, 6}}, 3, 20},
      {"even count: the lower middle", {{0, 2}, {0, 4}, {0, 9}, {0, 1}}, 2, 9},
      {"stamped after it was taken", {{50, 40}}, 0, 0},
      {"very long", {{0, 100000}, {0, 1}}, 1, EventLatency::kLongestMs},
  };
  // The odd case has waits 3, 20 and 1, sorted 1, 3, 20, so the median is 3. The even case sorts
  // to 1, 2, 4, 9 and takes 2. A stamp later than the taking counts as a wait of 0, and an
  // overlong wait is cut to kLongestMs; both still add to the count.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventLatency latency;
    for (const auto& [stamp, taken] : c.events) latency.Add(stamp, taken);
    EXPECT_EQ(latency.count(), c.events.size());
    EXPECT_EQ(latency.medianMs(), c.median);
    EXPECT_EQ(latency.maxMs(), c.max);
  }
}

}  // namespace
}  // namespace Quorvel::Platform
