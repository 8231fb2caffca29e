/*
 * Sends haptic requests through the engine's Haptics and reads back what its recording backend
 * kept, then checks the rumble table and the SDL rumble backend directly, with no engine. Fixture
 * tests request through haptics() and inspect through recording(), the two ends of one path. They
 * count entries from their first request on, so they rely on starting with an empty record.
 */
#include "platform/haptics/haptics.h"

#include <gtest/gtest.h>

#include "platform/haptics/recording_haptics.h"
#include "platform/haptics/sdl_rumble_haptics.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

class HapticsTest : public Testing::EngineTest {
 protected:
  Haptics& haptics() { return engine().Get<Haptics>(); }
  // The cast is to a reference, so a backend of another type throws std::bad_cast here instead of
  // giving a null to trip over later.
  RecordingHaptics& recording() { return dynamic_cast<RecordingHaptics&>(haptics().backend()); }
};

TEST_F(HapticsTest, EveryKindIsRecordedByIndex) {
  for (int i = 0; i < kHapticPulseCount; ++i) haptics().Pulse(*HapticPulseFromIndex(i));
  haptics().Pulse(HapticPulse::LightImpact);
  // Ten kinds by index plus one extra LightImpact make 11. A new kind changes this number and the
  // 10 below, which is the first index out of range.
  ASSERT_EQ(recording().entries().size(), 11u);
  for (int i = 0; i < kHapticPulseCount; ++i)
    EXPECT_EQ(static_cast<int>(recording().entries()[i].pulse), i) << i;
  EXPECT_EQ(recording().PulseCount(HapticPulse::LightImpact), 2u);
  EXPECT_EQ(recording().PulseCount(HapticPulse::MediumImpact), 1u);
  EXPECT_FALSE(HapticPulseFromIndex(10));
  EXPECT_FALSE(HapticPulseFromIndex(-1));
  EXPECT_STREQ(HapticPulseName(HapticPulse::RigidImpact), "RigidImpact");
}

// Past its limit the record keeps the most recent requests, oldest first, in the room it made
// at the start.
TEST_F(HapticsTest, TheRecordKeepsTheLatestRequestsInItsOwnRoom) {
  const std::size_t room = recording().entries().capacity();
  ASSERT_GE(room, RecordingHaptics::kMaxEntries);
  const std::size_t total = RecordingHaptics::kMaxEntries + 37;
  // The duration carries the request's number, so the kept entries can be told apart: with 37 too
  // many, requests 0 to 36 are dropped and 37 becomes the oldest.
  for (std::size_t i = 0; i < total; ++i)
    haptics().StartContinuous(0.5f, 0.5f, static_cast<float>(i));
  const auto& kept = recording().entries();
  ASSERT_EQ(kept.size(), RecordingHaptics::kMaxEntries);
  EXPECT_EQ(kept.front().duration, 37.0f);
  EXPECT_EQ(kept.back().duration, static_cast<float>(total - 1));
  EXPECT_EQ(kept.capacity(), room);
}

TEST_F(HapticsTest, ContinuousVibrationIsClampedAndStops) {
  // Intensity 1.5 is cut to 1 and duration -1 is raised to 0, while sharpness 0.3 is in range and
  // passes unchanged.
  haptics().StartContinuous(1.5f, 0.3f, -1.0f);
  haptics().StopContinuous();
  ASSERT_EQ(recording().entries().size(), 2u);
  const auto& start = recording().entries()[0];
  EXPECT_EQ(start.kind, RecordingHaptics::Entry::Kind::StartContinuous);
  EXPECT_FLOAT_EQ(start.intensity, 1.0f);
  EXPECT_FLOAT_EQ(start.sharpness, 0.3f);
  EXPECT_FLOAT_EQ(start.duration, 0.0f);
  EXPECT_EQ(recording().entries()[1].kind, RecordingHaptics::Entry::Kind::StopContinuous);
}

TEST_F(HapticsTest, FailuresAndDeviceModelReachTheCaller) {
  recording().failure = "motor jammed";
  // The backend's exception passes through Haptics to the caller, and the failed pulse leaves no
  // entry.
  EXPECT_THROW(haptics().Pulse(HapticPulse::Success), std::runtime_error);
  EXPECT_TRUE(recording().entries().empty());
  recording().deviceModel = "iPad8,1";
  EXPECT_EQ(haptics().DeviceModel(), "iPad8,1");
}

TEST(RumbleTable, EveryKindButNoneIsAShortPulseWithinMotorRange) {
  for (int i = 0; i < kHapticPulseCount; ++i) {
    const HapticPulse pulse = static_cast<HapticPulse>(i);
    const RumbleShape s = RumbleFor(pulse);
    if (pulse == HapticPulse::None) {
      EXPECT_EQ(s.milliseconds, 0);
      continue;
    }
    EXPECT_GT(s.milliseconds, 0) << HapticPulseName(pulse);
    EXPECT_LE(s.milliseconds, 300) << HapticPulseName(pulse);
    // One motor may rest, but not both.
    EXPECT_GT(s.low + s.high, 0.0f) << HapticPulseName(pulse);
    EXPECT_LE(std::max(s.low, s.high), 1.0f) << HapticPulseName(pulse);
  }
  // Heavier impacts are stronger.
  auto strength = [](HapticPulse p) { return RumbleFor(p).low + RumbleFor(p).high; };
  EXPECT_LT(strength(HapticPulse::LightImpact), strength(HapticPulse::MediumImpact));
  EXPECT_LT(strength(HapticPulse::MediumImpact), strength(HapticPulse::HeavyImpact));
}

TEST(RumbleDevice, ADesktopIsNeverATablet) {
  SdlRumbleHaptics rumble;
  const std::string model = rumble.DeviceModel();
  EXPECT_FALSE(model.empty());
  EXPECT_EQ(model.find("Pad"), std::string::npos);
  EXPECT_EQ(model.find("Pod"), std::string::npos);
}

}  // namespace
}  // namespace Quorvel::Platform
