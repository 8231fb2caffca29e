// The sanitizer build reports leaks: a child process that loses memory must fail at exit with
// LeakSanitizer's report. Skipped in builds without AddressSanitizer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/address_sanitizer.h"

namespace {

#if defined(QUORVEL_ADDRESS_SANITIZER)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Allocations whose last pointer dies with this frame.
[[gnu::noinline]] void LoseMemory() {
  for (int i = 0; i < 8; ++i) {
    auto* lost = new std::vector<int>(256, i);
    asm volatile("" : : "r"(lost) : "memory");  // keep the allocation
  }
}

TEST(LeakSanitizer, ReportsMemoryLostByAProcess) {
  if (!kAddressSanitizer) GTEST_SKIP() << "not a sanitizer build";
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    LoseMemory();
    std::exit(0);  // the leak check runs at exit
  }
  close(pipeEnds[1]);
  std::string report;
  std::array<char, 4096> buffer;
  for (ssize_t n; (n = read(pipeEnds[0], buffer.data(), buffer.size())) > 0;)
    report.append(buffer.data(), static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
  EXPECT_THAT(report, ::testing::HasSubstr("ERROR: LeakSanitizer: detected memory leaks"));
  EXPECT_THAT(report, ::testing::HasSubstr("LoseMemory"));
}

}  // namespace
