/*
 * Draws floats and ints from one function-local generator, built on first use, so Seed affects
 * later draws of both kinds.
 */
#include "platform/kernel/random.h"

#include <random>

namespace Quorvel::Platform::Random {
namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 generator{std::random_device{}()};
  return generator;
}
}  // namespace

void Seed(std::uint64_t seed) { Generator().seed(seed); }

float Range(float min, float max) {
  if (max < min) std::swap(min, max);
  // Drawn by hand so the sequence is the same on every standard library.
  const double unit = static_cast<double>(Generator()() >> 11) * (1.0 / 9007199254740991.0);
  // The shift leaves 53 bits, at most 9007199254740991, so unit can reach exactly 1 and max is
  // included.
  return static_cast<float>(min + (max - min) * unit);
}

int Range(int min, int max) {
  if (max <= min) return min;
  // Widened first: INT_MIN to INT_MAX would overflow int.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(Generator()() % span));
}

float Value() { return Range(0.0f, 1.0f); }

}  // namespace Quorvel::Platform::Random
