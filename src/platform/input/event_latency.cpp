/*
 * Files each wait under its millisecond in a histogram and reads the median by counting up through
 * it.
 */
#include "platform/input/event_latency.h"

#include <algorithm>

namespace Quorvel::Platform {

void EventLatency::Add(std::uint32_t stampMs, std::uint32_t nowMs) {
  // Comparing first keeps the unsigned subtraction from wrapping; the cap keeps the index inside
  // counts_.
  const std::uint32_t wait = nowMs > stampMs ? std::min(nowMs - stampMs, kLongestMs) : 0;
  ++counts_[wait];
  ++count_;
  max_ = std::max(max_, wait);
}

std::uint32_t EventLatency::medianMs() const {
  if (count_ == 0) return 0;
  // Four events give rank 2, five give rank 3.
  const std::uint64_t middle = (count_ + 1) / 2;  // the lower middle's rank, from 1
  std::uint64_t seen = 0;
  for (std::uint32_t ms = 0; ms <= kLongestMs; ++ms)
    if ((seen += counts_[ms]) >= middle) return ms;
  return kLongestMs;
}

}  // namespace Quorvel::Platform
