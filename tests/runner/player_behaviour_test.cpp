// The growth table of PlayerBehaviour on the real runner and level 1: sums and clamps, stages,
// which effect plays in which colour, a gate against the way, and the last stages' effects.

#include "runner/player_behaviour.h"

#include <gtest/gtest.h>

#include "e2e/run_fixture.h"
#include "flow/config.h"

namespace Quorvel::Testing {
namespace {

using Behaviour::FXBehaviour;
using Data::Config;
using Enum::Way;

// A marker colour that has to differ from both RightColor and WrongColor, or Tint could not tell
// an effect that was not played.
constexpr glm::vec3 kUntinted{0.5f, 0.5f, 0.5f};

class PlayerBehaviourTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    LoadLevel(1);
  }
  FXBehaviour& Fx() { return player->fxBehaviour.Require(); }
  // Starts from growth `from` in `way` with every effect stopped and untinted.
  void From(Way way, int from) {
    Manager::GameManager::Instance().way = way;
    player->Progress = from;
    // Both levels start equal, so AddPoints sees a stage change only when its own points cause
    // one. The division rounds toward zero, so 40 and -40 both start in stage 0.
    player->level = player->lastLevel = from / Config::ProgressSpace;
    for (const auto& fx : Fx().FXs) {
      fx->Stop(true, true);
      fx->SetStartColor(glm::vec4(kUntinted, 1));
    }
  }
  // The colour the effect was tinted with: +1 right, -1 wrong, 0 not played.
  int Tint(FXBehaviour::Effect e) {
    // Alpha is dropped before comparing, because a tint replaces only the colour and leaves each
    // effect its own alpha.
    const glm::vec3 c = Fx().FXs.at(e)->startColor();
    if (c == glm::vec3(Fx().RightColor)) return 1;
    if (c == glm::vec3(Fx().WrongColor)) return -1;
    return 0;
  }
};

TEST_F(PlayerBehaviourTest, PointsAddUpClampAndTintTheirEffects) {
  // Ten points either way play the door effect, other amounts the item effect, and 0 counts as
  // wrong. 195 + 20 = 215 is clamped to 200, which lifts stage 3 to 4. 200 + 20 stays at 200, so
  // no stage effect plays. In the swim way the signs turn round: -15 is right and 15 is wrong.
  struct Case {
    Way way;
    int from, points, progress, level;
    int item, door, stage;  // tint of each effect: +1 right, -1 wrong, 0 none
  } cases[] = {
      {Way::Fly, 195, 20, 200, 4, 1, 0, 1},      {Way::Fly, 200, 20, 200, 4, 1, 0, 0},
      {Way::Swim, -195, -20, -200, -4, 1, 0, 1}, {Way::Fly, 30, 0, 30, 0, -1, 0, 0},
      {Way::Fly, 40, 15, 55, 1, 1, 0, 1},        {Way::Fly, 55, -15, 40, 0, -1, 0, -1},
      {Way::Swim, -40, -15, -55, -1, 1, 0, 1},   {Way::Swim, -55, 15, -40, 0, -1, 0, -1},
      {Way::Fly, 0, 10, 10, 0, 0, 1, 0},         {Way::Swim, 0, -10, -10, 0, 0, 1, 0},
      {Way::Fly, 45, 10, 55, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " + " + std::to_string(c.points));
    From(c.way, c.from);
    player->AddPoints(c.points);
    EXPECT_EQ(player->Progress, c.progress);
    EXPECT_EQ(player->level, c.level);
    // AddPoints brings lastLevel up to level before it returns, so the next call compares against
    // the new stage.
    EXPECT_EQ(player->lastLevel, c.level);
    EXPECT_EQ(Tint(FXBehaviour::Item), c.item);
    EXPECT_EQ(Tint(FXBehaviour::Door), c.door);
    EXPECT_EQ(Tint(FXBehaviour::Level), c.stage);
  }
}

TEST_F(PlayerBehaviourTest, AGateAgainstTheWayStopsTheRunnerAndPlaysTheDefeat) {
  for (const auto& [way, points] : {std::pair{Way::Swim, 10}, std::pair{Way::Fly, -10}}) {
    From(way, 0);
    // Set again for each case, since the case before has stopped the runner.
    Follower().speed = Config::WalkSpeed;
    player->AddPoints(points);
    EXPECT_EQ(Follower().speed, 0.0f);
    EXPECT_EQ(Tint(FXBehaviour::Door), -1);
    EXPECT_EQ(Tint(FXBehaviour::Item), 0);
    // No frame has run, so the defeat clip cannot have reported its end yet.
    for (const auto& c : player->animationControllers) EXPECT_FALSE(c->DefeatEnd);
  }
  // A pickup worth other than ten against the way only tints.
  Follower().speed = Config::WalkSpeed;
  From(Way::Swim, 0);
  player->AddPoints(11);
  EXPECT_EQ(Follower().speed, Config::WalkSpeed);
  EXPECT_EQ(Tint(FXBehaviour::Item), -1);
}

TEST_F(PlayerBehaviourTest, OnlyTheLastStagesSpeedUpMoveAsideAndClearThePickups) {
  // 190 + 9 = 199 is still stage 3, while 190 + 10 reaches 200 and stage 4. -190 - 15 = -205 is
  // clamped to -200, the last swim stage.
  struct Case {
    Way way;
    int from, points;
    bool last;
    float offset, offsetAfterEnd;
  } cases[] = {
      {Way::Fly, 190, 9, false, Config::WalkOffsetRadius, Config::WalkOffsetRadius},
      {Way::Fly, 190, 10, true, Config::FlyOffsetRadius, Config::WalkOffsetRadius},
      {Way::Swim, -190, -9, false, Config::WalkOffsetRadius, Config::WalkOffsetRadius},
      {Way::Swim, -190, -15, true, Config::SwimOffsetRadius, Config::SwimOffsetRadius},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " + " + std::to_string(c.points));
    // Places the pickups anew for each case, because reaching a last stage clears them.
    Manager::SceneManager::Instance().BuildItem(c.way);
    From(c.way, c.from);
    Follower().speed = Config::WalkSpeed;
    Follower().SetOffsetRadius(Config::WalkOffsetRadius);
    player->continue_ = false;
    player->AddPoints(c.points);
    EXPECT_EQ(Follower().speed, c.last ? Config::FastSpeed : Config::WalkSpeed);
    EXPECT_FLOAT_EQ(Follower().offsetRadius(), c.offset);
    int placed = 0;
    const auto& scenes = Manager::SceneManager::Instance();
    // An anchor with exactly one child counts as holding a pickup; the first anchor of each list
    // is left out of the count.
    for (const auto* anchors : {&scenes.MorePoints, &scenes.LessPoints})
      for (std::size_t i = 1; i < anchors->size(); ++i)
        if ((*anchors)[i]->childCount() == 1) ++placed;
    EXPECT_EQ(placed == 0, c.last) << placed << " pickups left";
    // Called directly with the growth as payload. It takes the fly offset back to the walking one
    // but leaves the swim offset as it is.
    player->AfterEnd(Message::Msg(7, player->Progress));
    EXPECT_FLOAT_EQ(Follower().offsetRadius(), c.offsetAfterEnd);
  }
}

}  // namespace
}  // namespace Quorvel::Testing
