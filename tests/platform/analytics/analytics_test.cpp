/*
 * Checks that only the first of two Initialise calls writes to the log and that the object then
 * stays initialised.
 */
#include "platform/analytics/analytics.h"

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {
namespace {

using AnalyticsTest = Testing::EngineTest;

TEST_F(AnalyticsTest, InitialiseLogsTheSessionOnceAndASecondCallIsHarmless) {
  Log::Capture log;
  Analytics& analytics = engine().Get<Analytics>();
  EXPECT_FALSE(analytics.initialised());
  analytics.Initialise();
  analytics.Initialise();
  EXPECT_TRUE(analytics.initialised());
  EXPECT_EQ(log.Count(Log::Level::Info, "Analytics: session started"), 1u);
  // Counts all lines, so a second call logging some other text would fail too.
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace Quorvel::Platform
