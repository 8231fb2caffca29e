#pragma once
// A haptics back end that plays nothing and remembers what it was asked (the most recent
// kMaxEntries requests), for headless runs and tests. It can be told to fail, to exercise the
// callers' error paths, and to report a given device model.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/haptics/haptics_backend.h"

namespace Quorvel::Platform {

class RecordingHaptics final : public HapticsBackend {
 public:
  static constexpr std::size_t kMaxEntries = 1000;

  struct Entry {
    enum class Kind { Pulse, StartContinuous, StopContinuous } kind;
    HapticPulse pulse = HapticPulse::None;
    float intensity = 0, sharpness = 0, duration = 0;
  };

  // The room for every entry kept is made here, so that recording in play allocates nothing.
  RecordingHaptics() { entries_.reserve(kMaxEntries); }

  void Pulse(HapticPulse pulse) override;
  void StartContinuous(float intensity, float sharpness, float duration) override;
  void StopContinuous() override;
  std::string DeviceModel() const override { return deviceModel; }

  const std::vector<Entry>& entries() const { return entries_; }
  std::size_t PulseCount(HapticPulse pulse) const;
  void Clear() { entries_.clear(); }

  std::string deviceModel = "Desktop";
  // Non-empty: every request throws std::runtime_error with this message (nothing recorded).
  std::string failure;

 private:
  void Record(Entry entry);
  std::vector<Entry> entries_;  // oldest first
};

}  // namespace Quorvel::Platform
