#pragma once
// The engine's shared pseudo-random generator. Seeded once (--seed) for repeatable runs;
// unseeded it starts from a random device.

#include <cstdint>

namespace Quorvel::Platform::Random {

void Seed(std::uint64_t seed);
// Uniform in [min, max] (floats) and [min, max) (integers, like the engine's Range).
float Range(float min, float max);
int Range(int min, int max);
// Uniform in [0, 1].
float Value();

}  // namespace Quorvel::Platform::Random
