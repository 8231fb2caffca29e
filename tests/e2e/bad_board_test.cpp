// A board whose name is not a multiplier is one board's authoring fault, not the run's: the
// touch is logged, that board completes nothing, and the finale goes on. In the flight the
// runner slides on to the next board and the run ends there, with the success window after.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/log/log.h"
#include "run_fixture.h"
#include "ui/ui_manager.h"
#include "windows/window_fixture.h"

namespace Quorvel::Testing {
namespace {

using Enum::MessageType;
using Enum::PlayState;
using Enum::Way;
using Enum::WinEnum;
using Message::MessageManager;
using Platform::Log::Level;

constexpr int kFrameBudget =
    5000;  // the flight lands within 2000 frames, the swim passes its boards

class BadBoardTest : public RunTest {
 protected:
  void TearDown() override {
    RunTest::TearDown();
    ResetGameSingletons();
  }

  // Level 1 in `way` with growth ±60, board `board` of the way's row renamed to `name`; the
  // finale held all the way or never. The multiplier of the run's success, if it came.
  std::optional<int> Play(Way way, int board, const std::string& name, bool hold) {
    ResetGameSingletons();
    RestartWith(AssetsDir());
    LoadLevel(1);
    MessageManager& bus = MessageManager::Instance();
    std::optional<int> multiplier;
    bus.RegisterListener(static_cast<int>(PlayState::Success),
                         Message::MsgDeletege::From(
                             [&](const Message::Msg& m) { multiplier = m.Data().As<int>(); }));
    bus.SendMsg(static_cast<int>(MessageType::ChooseWay), way == Way::Fly ? 1 : -1);
    Manager::SceneManager& scenes = Manager::SceneManager::Instance();
    scenes.DestoryItem();
    scenes.sceneBehaviour->Doors->gameObject().SetActive(false);
    const std::string row = way == Way::Fly ? "FlyGO/FlyMul/" : "SwimGO/SwimMul/";
    Platform::Transform* target = scenes.scene->transform().Find(row + std::to_string(board));
    if (!target) {
      ADD_FAILURE() << "no board " << board << " in " << row;
      return std::nullopt;
    }
    target->gameObject().SetName(name);
    bus.SendMsg(static_cast<int>(MessageType::GetItem), way == Way::Fly ? 60 : -60);

    TapToStart();
    bool pressed = false;
    for (int f = 0; f < kFrameBudget && !multiplier; ++f) {
      if (State() == PlayState::EndWait && !pressed) {
        pressed = true;
        In().Press({540, 300});
      } else if (pressed && !hold) {
        In().Lift();
      }
      engine().StepFixed();
    }
    In().Lift();
    return multiplier;
  }
  static bool Visible(WinEnum id) {
    return Manager::UIManager::Instance().UIMap.at(id)->gameObject()->activeSelf();
  }
};

TEST_F(BadBoardTest, TheFlightGoesOnPastABadlyNamedBoardAndTheRunSucceeds) {
  struct Case {
    const char* name;
    bool hold;
    int renamed, landed;  // growth 60 aims at the third board; never holding at the first
  } cases[] = {{"3x", true, 3, 4}, {"chazi", true, 3, 4}, {"3x", false, 1, 2}, {"", false, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.name + "'" + (c.hold ? " held" : " never held"));
    Platform::Log::Capture log;
    const std::optional<int> multiplier = Play(Way::Fly, c.renamed, c.name, c.hold);
    EXPECT_EQ(
        log.Count(Level::Error, "board '" + std::string(c.name) + "' is not named by a multiplier"),
        1u);
    ASSERT_TRUE(multiplier) << "the run never ended";
    EXPECT_EQ(*multiplier, c.landed);
    EXPECT_EQ(State(), PlayState::Success);

    EXPECT_FALSE(Visible(WinEnum::Success));
    int frames = 0;
    while (!Visible(WinEnum::Success) && frames < 400) {
      engine().StepFixed();
      ++frames;
    }
    EXPECT_TRUE(Visible(WinEnum::Success));
    EXPECT_NEAR(frames, 150, 5);  // 3 s of the game's scheduler, 0.02 s a pass
  }
}

// Under water the boards stand one above another: the swim passes the bad one, logging every
// frame the ray meets it within reach, and once past the row it ends on the nearest board that
// has a multiplier for a name, never staying in its finale.
TEST_F(BadBoardTest, TheSwimLogsABadlyNamedBoardAndEndsPastTheRowOnTheNearestOther) {
  Platform::Log::Capture log;
  const std::optional<int> multiplier = Play(Way::Swim, 1, "3x", false);
  EXPECT_GE(log.Count(Level::Error, "board '3x' is not named by a multiplier"), 1u);
  ASSERT_TRUE(multiplier) << "the swim never ended";
  EXPECT_EQ(*multiplier, 2);
  EXPECT_EQ(State(), PlayState::Success);
  EXPECT_EQ(log.Count(Level::Warning, "the run ends on the nearest, board '2'"), 1u);
}

}  // namespace
}  // namespace Quorvel::Testing
