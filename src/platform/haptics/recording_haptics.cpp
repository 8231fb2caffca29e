/*
 * Appends each request to a bounded list in order of arrival, with Record as the single way in.
 */
#include "platform/haptics/recording_haptics.h"

#include <algorithm>

namespace Quorvel::Platform {

void RecordingHaptics::Record(Entry entry) {
  // Tested first, so a failing request neither adds an entry nor pushes out an old one.
  if (!failure.empty()) throw std::runtime_error(failure);
  // Requests are few (a pickup's, a tap's): moving the rest up when full costs little.
  if (entries_.size() == kMaxEntries) entries_.erase(entries_.begin());
  entries_.push_back(entry);
}

void RecordingHaptics::Pulse(HapticPulse pulse) { Record({Entry::Kind::Pulse, pulse, 0, 0, 0}); }

void RecordingHaptics::StartContinuous(float intensity, float sharpness, float duration) {
  Record({Entry::Kind::StartContinuous, HapticPulse::None, intensity, sharpness, duration});
}

void RecordingHaptics::StopContinuous() { Record({Entry::Kind::StopContinuous}); }

// Counts only entries still kept. The kind is tested too because start and stop entries carry the
// pulse None.
std::size_t RecordingHaptics::PulseCount(HapticPulse pulse) const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(),
      [&](const Entry& e) { return e.kind == Entry::Kind::Pulse && e.pulse == pulse; }));
}

}  // namespace Quorvel::Platform
