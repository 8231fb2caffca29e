/*
 * Checks that haptic requests reach the recording back end only while the stored switch is on, and
 * that the toggle button keeps store, picture and pulses in step. Each test calls Start itself to
 * load the scene and find the toggle, and the requests then go through the game manager or the
 * vibrator manager. The recorded entries are the evidence for both sound and silent cases.
 */
#include <gtest/gtest.h>

#include "core/save_extend.h"
#include "flow/game_manager.h"
#include "flow/vibrator_btn_ui.h"
#include "flow/vibrator_manager.h"
#include "platform/log/log.h"
#include "windows/main_panel.h"
#include "windows/window_fixture.h"

namespace Quorvel {
namespace {

using Platform::HapticPulse;
using Util::Tools::SaveExtend;

class HapticsTest : public Testing::WindowTest {
 protected:
  // Not part of SetUp, so that a test can relaunch or change the device model before the scene is
  // loaded.
  void Start() {
    LoadMain();
    engine().StepFixed();  // start steps: the toggle binds its picture
    auto main = Window<UIFramework::MainPanel>(Enum::WinEnum::Main);
    toggle = main->transform()->Find("Vibrator")->gameObject().GetComponent<VibratorBtnUI>();
    ASSERT_TRUE(toggle);
  }
  static void Haptic(HapticKind kind) { Manager::GameManager::Instance().HapticVibrator(kind); }
  // A missing key reads as 1, so a fresh install counts as switched on.
  static int stored() { return SaveExtend::Get<int>(VibratorManager::kEnableKey, 1); }
  const std::shared_ptr<Platform::Texture>& picture() const { return toggle->btnImg->sprite(); }

  // Points into the current scene; after a Relaunch it has to be fetched again through Start.
  VibratorBtnUI* toggle = nullptr;
};

TEST_F(HapticsTest, FreshInstallPlaysPulses) {
  Start();
  Haptic(HapticKind::LightImpact);
  EXPECT_EQ(haptics().PulseCount(HapticPulse::LightImpact), 1u);
  EXPECT_EQ(picture(), toggle->vibratorOnSprite);
  ASSERT_TRUE(toggle->vibratorOnSprite && toggle->vibratorOffSprite);
  EXPECT_NE(toggle->vibratorOnSprite, toggle->vibratorOffSprite);
}

TEST_F(HapticsTest, TheToggleWritesTheStoreSilencesAndConfirmsOnlyWhenTurnedOn) {
  Start();
  Click(*toggle->btn);
  EXPECT_EQ(stored(), 0);
  EXPECT_EQ(picture(), toggle->vibratorOffSprite);
  EXPECT_TRUE(haptics().entries().empty());  // turning off plays nothing
  Haptic(HapticKind::LightImpact);
  // Asks the vibrator manager directly as well, since the switch must hold without the game
  // manager in between.
  VibratorManager::Trigger(HapticKind::HeavyImpact);
  EXPECT_TRUE(haptics().entries().empty());

  Click(*toggle->btn);
  EXPECT_EQ(stored(), 1);
  EXPECT_EQ(picture(), toggle->vibratorOnSprite);
  // One entry in all: the confirmation. Pulses requested while the switch was off are dropped, not
  // played later.
  ASSERT_EQ(haptics().entries().size(), 1u);
  EXPECT_EQ(haptics().entries()[0].pulse, HapticPulse::Selection);

  // The switch survives a restart of the game.
  Click(*toggle->btn);
  Relaunch(/*keepStore=*/true);
  Start();
  EXPECT_EQ(picture(), toggle->vibratorOffSprite);
  Haptic(HapticKind::LightImpact);
  EXPECT_TRUE(haptics().entries().empty());
}

TEST_F(HapticsTest, TheToggleIsHiddenOnTabletsAndMusicPlayers) {
  // The match is case-sensitive: "iPad8,1" contains "Pad" and hides the toggle, while "ipad" does
  // not and keeps it visible.
  for (const char* model : {"iPad8,1", "iPod9,1", "Desktop", "ipad"}) {
    Relaunch();
    // Set after Relaunch and before Start, so the model is in place when the toggle is created.
    haptics().deviceModel = model;
    Start();
    const bool hidden = std::string_view(model).find("Pad") != std::string_view::npos ||
                        std::string_view(model).find("Pod") != std::string_view::npos;
    EXPECT_EQ(!toggle->gameObject().activeSelf(), hidden) << model;
  }
}

TEST_F(HapticsTest, AFailingBackEndIsLoggedAndSwallowed) {
  Start();
  haptics().failure = "no motor";
  Platform::Log::Capture log;
  EXPECT_NO_THROW(Haptic(HapticKind::LightImpact));
  EXPECT_TRUE(log.Contains(Platform::Log::Level::Info, "Error:no motor"));
}

TEST_F(HapticsTest, UpdateTriggerKeepsItsInterval) {
  Start();
  std::vector<std::uint64_t> frames;
  for (int i = 0; i < 60; ++i) {
    engine().StepFixed();
    // Counted after the step, so that only a pulse from UpdateTrigger itself is recorded as a
    // frame.
    const std::size_t before = haptics().entries().size();
    VibratorManager::UpdateTrigger();
    if (haptics().entries().size() > before) frames.push_back(Platform::Time::frameCount());
  }
  // Guards the loop below, which would pass on an empty list. At one pulse every 3 frames, 60
  // steps leave room for 20.
  ASSERT_GE(frames.size(), 10u);
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i] - frames[i - 1], 3u);
}

}  // namespace
}  // namespace Quorvel
