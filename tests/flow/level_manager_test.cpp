/*
 * Checks how the stored level number picks a level template, and how winning moves both on. The
 * first fixture works on fixture assets and restarts the game on the same store file, so what a
 * test saves comes back through the file. The second loads the real game and checks that pickups
 * cleared off the track on one level are active again on the next. Wins are played by sending
 * NextLevel on the message bus.
 */
#include "flow/level_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "core/save_extend.h"
#include "flow/config.h"
#include "flow/game_manager.h"
#include "flow/play_state_manager.h"
#include "platform/physics/collider.h"
#include "runner/player_behaviour.h"
#include "windows/window_fixture.h"
#include "world/object_behaviour.h"
#include "world/object_pool.h"
#include "world/world_fixture.h"

namespace Quorvel::Manager {
namespace {

using Data::Config;
using Platform::KeyValueStore;
using Util::Tools::SaveExtend;

class LevelManagerTest : public Testing::WorldTest {
 protected:
  // A restart of the game on whatever the store file now holds.
  void Restart() {
    // Closing and reopening makes the next read come from the file. The bus is cleared before the
    // scene is loaded again, so that listeners of the previous run do not answer beside the new
    // ones.
    KeyValueStore::CloseShared();
    KeyValueStore::OpenShared(StoreFile());
    Message::MessageManager::Instance().Clear();
    RestartWith(Testing::FixturesDir() / "world");
    LoadMain();
  }
  std::filesystem::path StoreFile() const { return storeDir.path() / KeyValueStore::kFileName; }
  static LevelManager& Levels() { return LevelManager::Instance(); }
  static std::string LevelName() { return SceneManager::Instance().scene->name(); }
};

TEST(LevelNumbers, BelowOneReadsAsOneAndTheTopStays) {
  const std::pair<int, int> valid[] = {{1, 1},  {7, 7},       {0, 1},
                                       {-3, 1}, {INT_MIN, 1}, {INT_MAX, INT_MAX}};
  for (const auto& [stored, level] : valid) EXPECT_EQ(LevelManager::ValidLevel(stored), level);
  // INT_MAX has to map to itself, because adding one would overflow a signed int.
  const std::pair<int, int> next[] = {{1, 2}, {5, 6}, {INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX}};
  for (const auto& [level, after] : next) EXPECT_EQ(LevelManager::NextLevel(level), after);
}

TEST_F(LevelManagerTest, AFreshInstallStartsOnLevelOneAndTheFirstTemplate) {
  Restart();
  EXPECT_EQ(Levels().curLevel(), 1);
  EXPECT_EQ(LevelName(), "Level1(Clone)");
  EXPECT_EQ(GameManager::Instance().way, Config::DefaultWay());
}

TEST_F(LevelManagerTest, TheStoredLevelPicksTheTemplateAndDamagedNumbersReadAsOne) {
  // The five templates repeat, so the template is (level - 1) % 5 + 1. Level 6 gives 5 % 5 + 1 =
  // 1, and INT_MAX gives 2147483646 % 5 + 1 = 2. Numbers below one become level 1 before the
  // template is picked.
  const std::pair<int, std::pair<int, const char*>> cases[] = {
      {3, {3, "Level3(Clone)"}},
      {5, {5, "Level5(Clone)"}},
      {6, {6, "Level1(Clone)"}},
      {0, {1, "Level1(Clone)"}},
      {-7, {1, "Level1(Clone)"}},
      {INT_MIN, {1, "Level1(Clone)"}},
      {INT_MAX, {INT_MAX, "Level2(Clone)"}},
  };
  for (const auto& [stored, expected] : cases) {
    SaveExtend::Save<int>(stored, Config::QRVLevel);
    Restart();
    EXPECT_EQ(Levels().curLevel(), expected.first) << stored;
    EXPECT_EQ(LevelName(), expected.second) << stored;
  }
  // A level kept as another kind of value reads as the default.
  KeyValueStore::Shared().SetString(Config::QRVLevel, "twelve");
  Restart();
  EXPECT_EQ(Levels().curLevel(), 1);
}

TEST_F(LevelManagerTest, ADamagedStoreFileComesBackFromItsCopyElseStartsOnLevelOne) {
  SaveExtend::Save<int>(4, Config::QRVLevel);
  // Closed before the file is overwritten, so the damage is done to a file the store no longer
  // holds open.
  KeyValueStore::CloseShared();
  std::ofstream(StoreFile(), std::ios::binary | std::ios::trunc) << "not a database at all";
  Restart();
  // The main file is unreadable by now, so the 4 can only have come from the copy beside it.
  EXPECT_EQ(Levels().curLevel(), 4);
  EXPECT_EQ(LevelName(), "Level4(Clone)");

  KeyValueStore::CloseShared();
  // The empty suffix is the main file itself. With the copy damaged as well nothing can be
  // recovered, and the game must still start, on level 1.
  for (const std::string suffix : {"", ".bak"})
    std::ofstream(StoreFile().string() + suffix, std::ios::binary | std::ios::trunc)
        << "not a database at all";
  Restart();
  EXPECT_EQ(Levels().curLevel(), 1);
  EXPECT_EQ(LevelName(), "Level1(Clone)");
}

TEST_F(LevelManagerTest, ACompletedLevelSavesTheNextNumberAndBuildsItsTemplate) {
  Restart();
  // Keeps a reference to the old level so that its destruction can be seen: the reference is
  // expected to read as false after the next step.
  Platform::Ref<Platform::GameObject> old = SceneManager::Instance().scene;
  PlayStateManager::Instance().Switch(Enum::PlayState::Success);
  Message::MessageManager::Instance().SendMsg(static_cast<int>(Enum::MessageType::NextLevel));

  EXPECT_EQ(Levels().curLevel(), 2);
  EXPECT_EQ(SaveExtend::Get<int>(Config::QRVLevel, 1), 2);
  EXPECT_EQ(LevelName(), "Level2(Clone)");
  EXPECT_EQ(PlayStateManager::Instance().curState(), Enum::PlayState::Wait);
  // Objects waiting in the pool must be inactive, or they would still take part in the scene while
  // counting as free.
  for (const auto& [key, queue] : ObjectPool::Instance().ObjectPoolDic())
    for (const auto& parked : queue) EXPECT_FALSE(parked->activeSelf()) << key;
  // The old level is only checked after a step, which gives its destruction a frame to take
  // effect.
  engine().StepFixed();
  EXPECT_FALSE(old);

  // The number survives a restart.
  Restart();
  EXPECT_EQ(Levels().curLevel(), 2);
  EXPECT_EQ(LevelName(), "Level2(Clone)");
}

TEST_F(LevelManagerTest, TheLastLevelNumberIsKeptWhenWon) {
  SaveExtend::Save<int>(INT_MAX, Config::QRVLevel);
  Restart();
  // With no higher number to move to, winning must save INT_MAX again rather than wrap to a
  // negative number, which would read back as level 1.
  Message::MessageManager::Instance().SendMsg(static_cast<int>(Enum::MessageType::NextLevel));
  EXPECT_EQ(Levels().curLevel(), INT_MAX);
  EXPECT_EQ(SaveExtend::Get<int>(Config::QRVLevel, 1), INT_MAX);
}

TEST_F(LevelManagerTest, FiveWonLevelsCycleBackToTheFirstTemplate) {
  Restart();
  // Starts at the second template because the first win already leaves level 1. The fifth win
  // reaches level 6, which uses template 1 again while the number keeps counting.
  const char* expected[] = {"Level2(Clone)", "Level3(Clone)", "Level4(Clone)", "Level5(Clone)",
                            "Level1(Clone)"};
  for (const char* name : expected) {
    Message::MessageManager::Instance().SendMsg(static_cast<int>(Enum::MessageType::NextLevel));
    engine().StepFixed();
    EXPECT_EQ(LevelName(), name);
  }
  EXPECT_EQ(Levels().curLevel(), 6);
}

// The real game, in Wait on its first level.
class NextLevelOfTheGameTest : public Testing::EngineTest {
 protected:
  // Same order as the teardown needs in reverse: the store is open before the engine and scene
  // start, and is closed only after the engine is gone.
  void SetUp() override {
    Testing::ResetGameSingletons();
    KeyValueStore::OpenShared(store_.path() / KeyValueStore::kFileName);
    EngineTest::SetUp();
    engine().LoadScene("Scenes/Main");
    engine().StepFixed();
  }
  void TearDown() override {
    Testing::ResetGameSingletons();
    EngineTest::TearDown();
    KeyValueStore::CloseShared();
  }
  // The pickups the level was built with (its gates are in the same list).
  static std::vector<Behaviour::ObjectBehaviour*> Pickups() {
    std::vector<Behaviour::ObjectBehaviour*> live;
    // The list can hold references whose object is gone; these read as null and are skipped, and
    // IsPickup leaves the gates out.
    for (const auto& ref : SceneManager::Instance().objectBehaviours)
      if (Behaviour::ObjectBehaviour* b = ref.get(); b && b->IsPickup()) live.push_back(b);
    return live;
  }
  Testing::TempDir store_;
};

TEST_F(NextLevelOfTheGameTest, APickupTouchedAtStageFourStandsActiveOnTheNextLevel) {
  Platform::GameObject* runner = scene().FindWithTag("Player");
  ASSERT_NE(runner, nullptr);
  auto* player = runner->GetComponent<Behaviour::PlayerBehaviour>();
  auto* body = runner->GetComponent<Platform::Collider>();
  ASSERT_TRUE(player && body);
  // Whether a stale entry survives to the next level depends on how many pickups of each
  // kind the two levels hold, so every template takes its turn.
  const int templates = static_cast<int>(LevelManager::Instance().Levels.size());
  // Each round wins one level, so the loop leaves every template once and ends with the step from
  // the last back to the first.
  for (int won = 0; won < templates; ++won) {
    SCOPED_TRACE("leaving level " + std::to_string(LevelManager::Instance().curLevel()));
    ASSERT_FALSE(Pickups().empty());
    Behaviour::ObjectBehaviour& touched = *Pickups().front();
    // This touch takes the runner to stage 4 or -4, where it clears the track, the touched
    // pickup included, before the pickup parks itself.
    player->Progress =
        (touched.point > 0 ? Config::TotalProgress : -Config::TotalProgress) - touched.point;
    // Progress was set one pickup short of the limit: for a pickup worth 25 it is the total minus
    // 25, and for one worth -10 it is minus the total plus 10. This touch therefore lands exactly
    // on the limit.
    touched.OnTriggerEnter(*body);
    ASSERT_EQ(std::abs(player->level), 4);
    // Without this the test could pass for nothing: the pickups must really be inactive before the
    // next level is built from them.
    for (Behaviour::ObjectBehaviour* pickup : Pickups())
      ASSERT_FALSE(pickup->gameObject().activeSelf()) << "the track was not cleared";

    PlayStateManager::Instance().Switch(Enum::PlayState::Success);
    Message::MessageManager::Instance().SendMsg(static_cast<int>(Enum::MessageType::NextLevel));
    int inactive = 0;
    // Counts a pickup as inactive also when a parent is switched off, and does so before any step,
    // so the level has to be right as soon as it is built.
    for (Behaviour::ObjectBehaviour* pickup : Pickups())
      inactive += !pickup->gameObject().activeInHierarchy();
    EXPECT_EQ(inactive, 0) << "of " << Pickups().size() << " pickups";
    engine().StepFixed();
  }
}

}  // namespace
}  // namespace Quorvel::Manager
