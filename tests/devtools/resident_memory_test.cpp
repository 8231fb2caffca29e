#include "devtools/resident_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace Quorvel::Devtools {
namespace {

TEST(ResidentMemory, CountsThePagesTheProcessTouches) {
  const long before = ResidentKilobytes();
  ASSERT_GT(before, 0);
  std::vector<char> block(64 << 20);
  std::fill(block.begin(), block.end(), 1);
  EXPECT_GE(ResidentKilobytes() - before, 60 * 1024);
  EXPECT_EQ(block[12345], 1);
}

// The soak subtracts these from level to level: they must count this process's work, in
// milliseconds (a single thread's CPU time never outruns the wall clock).
TEST(ResidentMemory, CpuTimeCountsTheProcessWorkInMilliseconds) {
  const auto wallStart = std::chrono::steady_clock::now();
  const long before = CpuMilliseconds();
  volatile std::uint64_t sink = 0;
  for (std::uint64_t i = 0; i < 300'000'000; ++i) sink = sink + i * i;
  const long spent = CpuMilliseconds() - before;
  const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - wallStart)
                        .count();
  EXPECT_GT(spent, 0);
  EXPECT_LE(spent, wall + 10);
}

}  // namespace
}  // namespace Quorvel::Devtools
