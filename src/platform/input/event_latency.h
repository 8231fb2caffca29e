#pragma once
// EventLatency: how long input events waited, from the time SDL stamped them to the simulation
// step that took them, in whole milliseconds of SDL's clock. Kept as a count per millisecond,
// so adding one allocates nothing and the median is exact to the millisecond.

#include <array>
#include <cstdint>

namespace Quorvel::Platform {

class EventLatency {
 public:
  // Waits longer than this count as this long.
  static constexpr std::uint32_t kLongestMs = 2000;

  // An event stamped at `stampMs` taken at `nowMs` (a stamp after now counts as no wait).
  void Add(std::uint32_t stampMs, std::uint32_t nowMs);

  std::uint64_t count() const { return count_; }
  // The lower median; 0 with none.
  std::uint32_t medianMs() const;
  std::uint32_t maxMs() const { return max_; }

 private:
  std::array<std::uint64_t, kLongestMs + 1> counts_{};
  std::uint64_t count_ = 0;
  std::uint32_t max_ = 0;
};

}  // namespace Quorvel::Platform
