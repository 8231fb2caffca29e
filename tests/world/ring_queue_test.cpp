/*
 * Checks that a RingQueue hands values back in push order when its contents wrap past the end of
 * the ring, when it grows, and when it is cycled at a steady size.
 */
#include "world/ring_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quorvel::Manager {
namespace {

std::vector<int> Contents(const RingQueue<int>& q) { return {q.begin(), q.end()}; }

TEST(RingQueueTest, KeepsFirstInFirstOutAcrossTheEndOfItsRingAndWhileGrowing) {
  RingQueue<int> q;
  q.reserve(4);
  for (int i = 0; i < 4; ++i) q.push_back(i);
  q.pop_front();
  q.pop_front();
  q.push_back(4);
  q.push_back(5);  // the ring wraps: slots 0 and 1 hold the newest
  EXPECT_EQ(q.capacity(), 4u);
  EXPECT_EQ(Contents(q), (std::vector<int>{2, 3, 4, 5}));
  q.push_back(6);  // full and wrapped: grows, oldest still first
  EXPECT_GT(q.capacity(), 4u);
  EXPECT_EQ(Contents(q), (std::vector<int>{2, 3, 4, 5, 6}));
  std::vector<int> taken;
  while (!q.empty()) {
    taken.push_back(q.front());
    q.pop_front();
  }
  EXPECT_EQ(taken, (std::vector<int>{2, 3, 4, 5, 6}));
}

TEST(RingQueueTest, CyclingWithinItsRoomNeverGrowsIt) {
  RingQueue<int> q;
  q.reserve(3);
  for (int i = 0; i < 3; ++i) q.push_back(i);
  // Each pass takes one value and adds one, so the size is 3 again before the next. At i = 99 the
  // front is 96, which leaves 97, 98 and 99.
  for (int i = 3; i < 100; ++i) {
    EXPECT_EQ(q.front(), i - 3);
    q.pop_front();
    q.push_back(i);
  }
  EXPECT_EQ(q.capacity(), 3u);
  EXPECT_EQ(Contents(q), (std::vector<int>{97, 98, 99}));
}

}  // namespace
}  // namespace Quorvel::Manager
