// The game's sound: on the real main scene, each code the game sends plays its effect on the
// silent recording back end; the switch "SoundEnable" mutes and is kept.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "flow/game_manager.h"
#include "flow/sound_manager.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"
#include "platform/store/key_value_store.h"
#include "runner/game_sounds.h"
#include "runner/player_behaviour.h"
#include "runner/sound_ctrl.h"
#include "windows/window_fixture.h"

namespace Quorvel::Testing {
namespace {

using Behaviour::PlayerBehaviour;
using Behaviour::SoundCtrl;
using Enum::Way;
using Manager::SoundManager;
using Message::MessageManager;
using Platform::AudioSystem;
using Platform::KeyValueStore;
using Platform::RecordingAudioBackend;

// Loads the main scene on a recording back end, with a key-value store in a temporary folder, so
// tests can send message codes and read back which clips were played. SetUp resets the shared
// state and opens the store before the engine starts, because a stored sound switch must take
// effect from the start. TearDown closes the store last, once the engine is gone.
class SoundTest : public EngineTest {
 protected:
  void SetUp() override {
    ResetGameSingletons();
    SoundManager::ResetState();
    KeyValueStore::OpenShared(store_.path() / KeyValueStore::kFileName);
    // Written before the engine exists, so the scene starts up with the stored value. When the
    // optional is empty nothing is stored and the default applies.
    if (initialSwitch_) KeyValueStore::Shared().SetInt("SoundEnable", *initialSwitch_);
    EngineTest::SetUp();
    engine().LoadScene("Scenes/Main");
    sound_ = scene().FindObjectOfType<SoundCtrl>();
    ASSERT_NE(sound_, nullptr) << "the main scene carries the sound controller";
    // A runner whose growth the test sets; dormant, so it hears nothing itself.
    Platform::GameObject& runner = scene().CreateObject("TestRunner");
    // Deactivated before the component is added, so that the component is never live on an active
    // object.
    runner.SetActive(false);
    runner_ = &runner.AddComponent<PlayerBehaviour>();
    sound_->player = Platform::Ref<PlayerBehaviour>(runner_);
    engine().StepFixed();
  }
  void TearDown() override {
    ResetGameSingletons();  // pending routines (delayed windows) finish while the scene lives
    EngineTest::TearDown();
    SoundManager::ResetState();
    // Must happen here: the folder itself is deleted later, when store_ is destroyed with the
    // fixture.
    KeyValueStore::CloseShared();
  }
  RecordingAudioBackend& Recording() {
    // The recording also holds what was played while the scene loaded, so tests interested in one
    // message call Clear() first.
    RecordingAudioBackend* r = engine().Get<AudioSystem>().recording();
    EXPECT_NE(r, nullptr) << "headless runs are silent";
    return *r;
  }

  // Read by SetUp, so a derived fixture has to set it in its constructor.
  std::optional<int> initialSwitch_;
  TempDir store_;
  SoundCtrl* sound_ = nullptr;
  PlayerBehaviour* runner_ = nullptr;
};

TEST_F(SoundTest, MusicLoopsQuietlyFromTheStart) {
  int loops = 0;
  // No Clear() before this: the music was requested during SetUp, and that request is what is
  // being looked for.
  for (const auto& p : Recording().played()) {
    if (!p.options.loop) continue;
    ++loops;
    EXPECT_EQ(p.clip, "Music");
    EXPECT_LT(p.options.volume, 0.5f);
  }
  EXPECT_EQ(loops, 1);
}

// Sends each code once and compares the full list of clips, in order. For code 2 the sign of the
// payload must suit the way, positive for Fly and negative for Swim; 0 suits neither and gives
// WrongPickup. A matching 5 sounds as a pickup, a matching 10 as a gate. The matching pickup rows
// fit a pitch of 2^(|stage|/4): stage 0 gives 1, stage 2 about 1.414 and stage -4 gives 2.
TEST_F(SoundTest, EachGameCodePlaysItsEffect) {
  struct Case {
    const char* what;
    int code;
    std::optional<int> payload;
    Way way;
    int growth;
    std::vector<std::string> clips;
    float pitch;
  } cases[] = {
      {"pickup at stage 0", 2, 5, Way::Fly, 0, {"Pickup"}, 1.0f},
      {"pickup at stage 2", 2, 5, Way::Fly, 120, {"Pickup"}, std::pow(2.0f, 0.5f)},
      {"swim pickup at stage -4", 2, -5, Way::Swim, -200, {"Pickup"}, 2.0f},
      {"pickup against the way", 2, -5, Way::Fly, 0, {"WrongPickup"}, 1.0f},
      {"fly pickup on the swim way", 2, 5, Way::Swim, 0, {"WrongPickup"}, 1.0f},
      {"pickup worth nothing", 2, 0, Way::Fly, 0, {"WrongPickup"}, 1.0f},
      {"gate with the way", 2, 10, Way::Fly, 0, {"Gate"}, 1.0f},
      {"gate against the way", 2, -10, Way::Fly, 0, {"WrongPickup"}, 1.0f},
      {"way-choosing gate", 1, 10, Way::Fly, 0, {"Gate"}, 1.0f},
      {"coin", 4, std::nullopt, Way::Fly, 0, {"Coin"}, 1.0f},
      {"fly launch", 801, std::nullopt, Way::Fly, 0, {"Launch"}, 1.0f},
      {"swim launch", 802, std::nullopt, Way::Swim, 0, {"Launch"}, 0.8f},
      {"board hit", 107, 5, Way::Fly, 0, {"BoardHit", "Success"}, 1.0f},
      {"fail", 106, std::nullopt, Way::Fly, 0, {"Fail"}, 1.0f},
      {"finale axis: silent", 3, std::nullopt, Way::Fly, 0, {}, 1.0f},
  };
  MessageManager& bus = MessageManager::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Manager::GameManager::Instance().way = c.way;
    runner_->Progress = c.growth;
    // Cleared after way and growth are set and just before sending, so the list holds this
    // message's clips alone. No frame is stepped before reading it, so the effect has to be
    // requested during SendMsg itself.
    Recording().Clear();
    // This code carries a string, which the int payload of the table cannot hold.
    if (c.code == 3)
      bus.SendMsg(c.code, std::string("z"));
    else if (c.payload)
      bus.SendMsg(c.code, *c.payload);
    else
      bus.SendMsg(c.code);
    std::vector<std::string> clips;
    for (const auto& p : Recording().played()) clips.push_back(p.clip);
    EXPECT_EQ(clips, c.clips);
    // Only the first clip's pitch is checked; the silent row has none to look at.
    if (!Recording().played().empty()) {
      EXPECT_NEAR(Recording().played()[0].options.pitch, c.pitch, 1e-4f);
    }
  }
}

TEST_F(SoundTest, TheFanfareFollowsTheBoardHit) {
  Recording().Clear();
  MessageManager::Instance().SendMsg(107, 3);
  const auto& played = Recording().played();
  // Both clips are requested by the one message; the fanfare comes later through its delay option,
  // not through a later call. The fatal assertion guards the indexing below.
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].options.delay, 0.0f);
  EXPECT_GT(played[1].options.delay, 0.0f);
}

TEST_F(SoundTest, TheSwitchMutesAndIsKept) {
  EXPECT_TRUE(SoundManager::SoundEnable()) << "on by default";
  EXPECT_FALSE(Recording().muted());
  SoundManager::Switch();
  EXPECT_TRUE(Recording().muted());
  EXPECT_FALSE(engine().Get<AudioSystem>().enabled());
  // The fallback is 1, so reading 0 proves that the switch was really written to the store.
  EXPECT_EQ(KeyValueStore::Shared().GetInt("SoundEnable", 1), 0);
}

class SoundOffTest : public SoundTest {
 protected:
  // Runs before SetUp, which stores the 0 ahead of the engine's start.
  SoundOffTest() { initialSwitch_ = 0; }
};

TEST_F(SoundOffTest, AStoredOffSwitchStartsMuted) {
  EXPECT_FALSE(SoundManager::SoundEnable());
  EXPECT_TRUE(Recording().muted());
}

TEST(GameSoundsTest, EveryEffectIsShortAndAudibleAndTheMusicLoopsCleanly) {
  const auto& s = Behaviour::GameSounds::Get();
  for (const auto& clip :
       {s.pickup, s.wrongPickup, s.gate, s.coin, s.launch, s.boardHit, s.success, s.fail}) {
    SCOPED_TRACE(clip->name);
    EXPECT_GT(clip->seconds(), 0.05f);
    EXPECT_LT(clip->seconds(), 1.5f);
    // The peak must lie above 0.1 to be heard and no higher than 1, the full scale, to avoid
    // clipping.
    float peak = 0;
    for (float v : clip->samples) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
  }
  EXPECT_NEAR(s.music->seconds(), 8.0f, 1e-3f);
  // Looping puts the first sample right after the last, so a large jump between them would be
  // heard as a click.
  EXPECT_LT(std::abs(s.music->samples.front() - s.music->samples.back()), 0.02f);
}

TEST(GameSoundsTest, ThreadsAskingWhileTheWorkerBuildsGetTheSameWholeClips) {
  Behaviour::GameSounds::Prepare();
  Behaviour::GameSounds::Prepare();  // once
  // Each thread writes only its own slot and the slots are read after the joins, so no lock is
  // needed.
  const Behaviour::GameSounds* seen[4] = {};
  std::size_t samples[4] = {};
  std::vector<std::thread> askers;
  for (int i = 0; i < 4; ++i)
    askers.emplace_back([&, i] {
      seen[i] = &Behaviour::GameSounds::Get();
      // The size is read inside the thread, at once after Get() returns, so that a half-built clip
      // would show up.
      samples[i] = seen[i]->music->samples.size();
    });
  for (std::thread& t : askers) t.join();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i], &Behaviour::GameSounds::Get());
    // 8 seconds at 48000 samples per second, 384000 in all.
    EXPECT_EQ(samples[i], 8u * 48000u);
  }
  EXPECT_EQ(Behaviour::GameSounds::Get().coin->name, "Coin");
}

// Every clip named as played and none synthesised, after a silent start.
bool SilentStartNamesEveryClipAndSynthesisesNone() {
  // The first preparation decides for the whole process, so the silent one has to come before
  // Prepare().
  Behaviour::GameSounds::PrepareSilent();
  Behaviour::GameSounds::Prepare();  // too late: the silent clips stay
  const auto& s = Behaviour::GameSounds::Get();
  const std::vector<std::pair<const Platform::AudioClip*, std::string>> expected{
      {s.pickup.get(), "Pickup"},   {s.wrongPickup.get(), "WrongPickup"},
      {s.gate.get(), "Gate"},       {s.coin.get(), "Coin"},
      {s.launch.get(), "Launch"},   {s.boardHit.get(), "BoardHit"},
      {s.success.get(), "Success"}, {s.fail.get(), "Fail"},
      {s.music.get(), "Music"}};
  // Collected into one bool because the result leaves the child process as its exit code. The null
  // test comes first in the chain, so a missing clip gives false without being dereferenced.
  bool ok = true;
  for (const auto& [clip, name] : expected)
    ok = ok && clip && clip->name == name && clip->samples.empty();
  return ok;
}

// In a process of its own: the clips are the process's, and the other tests need synthesised
// ones.
TEST(GameSoundsDeathTest, ASilentProcessNamesEveryClipAndSynthesisesNone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, not a fork of this one
  EXPECT_EXIT(std::exit(SilentStartNamesEveryClipAndSynthesisesNone() ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Quorvel::Testing
