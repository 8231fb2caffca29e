/*
 * Checks QUORVEL_ASSERT in both kinds of build: a failed check logs and aborts where checks are
 * on, and where they are off neither condition nor message is evaluated.
 */
#include "platform/log/assert.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/log/log.h"
#include "support/address_sanitizer.h"

namespace Quorvel::Platform::Log {
namespace {

TEST(AssertDeathTest, AFailedCheckLogsItsMessageConditionAndPlaceThenAborts) {
  if (!kAssertsEnabled) GTEST_SKIP() << "checks are compiled out of this build";
  // This style runs the test binary afresh for the child process instead of going on from a bare
  // fork, which is risky with threads running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int phases = 3;
  EXPECT_EXIT(QUORVEL_ASSERT(phases == 4, "the frame has " + std::to_string(phases) + " phases"),
              ::testing::KilledBySignal(SIGABRT),
              "\\[critical\\] assertion failed: the frame has 3 phases \\(phases == 4\\) at "
              "[^ ]*assert_test\\.cpp:[0-9]+");
}

TEST(Assert, APassingCheckEvaluatesItsConditionOnlyInCheckedBuildsAndNeverItsMessage) {
  int conditions = 0, messages = 0;
  Capture log;
  // The comma expression counts each time the message is built, so messages staying 0 proves it
  // never was.
  QUORVEL_ASSERT(++conditions > 0, (++messages, "unused"));
  EXPECT_EQ(conditions, kAssertsEnabled ? 1 : 0);
  EXPECT_EQ(messages, 0);
  EXPECT_TRUE(log.lines().empty());
  if (!kAssertsEnabled) {
    QUORVEL_ASSERT(false, "a release build goes on");
    SUCCEED();
  }
}

TEST(AssertBuild, ChecksAreOnInDebugAndSanitizerBuilds) {
#if !defined(NDEBUG) || defined(QUORVEL_ADDRESS_SANITIZER)
  EXPECT_TRUE(kAssertsEnabled);
#else
  EXPECT_FALSE(kAssertsEnabled);
#endif
}

}  // namespace
}  // namespace Quorvel::Platform::Log
