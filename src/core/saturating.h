#pragma once
// Saturating arithmetic for counts the player can only grow (coins, levels): a sum or product
// past the range of int stays at the nearest limit instead of wrapping round.

#include <climits>
#include <cstdint>

namespace Quorvel::Util {

constexpr int Saturate(std::int64_t value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

constexpr int SaturatingAdd(int a, int b) {
  return Saturate(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(b));
}

constexpr int SaturatingMul(int a, int b) {
  return Saturate(static_cast<std::int64_t>(a) * static_cast<std::int64_t>(b));
}

}  // namespace Quorvel::Util
