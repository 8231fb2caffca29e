#include "devtools/resident_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Quorvel::Test {
namespace {

TEST(ResidentMemory, CountsThePagesTheProcessTouches) {
  const long before = ResidentKilobytes();
  ASSERT_GT(before, 0);
  std::vector<char> block(64 << 20);
  std::fill(block.begin(), block.end(), 1);
  EXPECT_GE(ResidentKilobytes() - before, 60 * 1024);
  EXPECT_EQ(block[12345], 1);
}

}  // namespace
}  // namespace Quorvel::Test
