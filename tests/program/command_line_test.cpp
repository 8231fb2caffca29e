// Numbers on the program's command line: a value out of its option's range stops the program
// before it starts, with a message naming the option and the range; the limits themselves are
// taken as given.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/program_options.h"
#include "program/program_run.h"
#include "support/test_engine.h"

namespace Quorvel::Testing {
namespace {

// The full message with the refused value is checked once per option; the other rows check just
// the option and its range.
TEST(CommandLineNumbers, OutOfRangeValuesAreRefusedNamingTheOptionAndItsRange) {
  // The upper limit is 2^64 - 1, the largest value of an unsigned 64-bit integer. The rows below
  // try one more than that, a number with far more digits, a sign, trailing text and an empty
  // value.
  const std::string seedRange = "--seed: expected a whole number of 0..18446744073709551615";
  const std::string levelRange = "--levels: expected a whole number of 1..71582";
  // For --levels the rows include both neighbours of the range, 0 and 71583, and 2147483648, which
  // is one more than a signed 32-bit integer holds.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--seed", "-1"}, seedRange + ", not '-1'"},
      {{"--seed", "18446744073709551616"}, seedRange},
      {{"--seed", "99999999999999999999999"}, seedRange},
      {{"--seed", "+5"}, seedRange},
      {{"--seed", "12x"}, seedRange},
      {{"--seed", ""}, seedRange},
      {{"--levels", "71583"}, levelRange + ", not '71583'"},
      {{"--levels", "2147483648"}, levelRange},
      {{"--levels", "0"}, levelRange},
      {{"--levels", "-3"}, levelRange},
      {{"--levels", "1.5"}, levelRange},
  };
  TempDir dir;
  for (const auto& [args, message] : cases) {
    // The autoplay run is asked for because it prints "autoplay:" lines. Their absence is what
    // shows, at the end of the loop, that the program stopped before playing.
    std::vector<std::string> argv = {QUORVEL_PROGRAM, "--headless", "--frames",   "1",
                                     "--autoplay",    "fly",        "--data-dir", dir.path()};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramRun run = RunProgram(argv);
    SCOPED_TRACE(args[0] + " '" + args[1] + "'");
    EXPECT_TRUE(run.exited);
    EXPECT_NE(run.code, 0);
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("autoplay:"), std::string::npos) << "the program ran";
  }
}

// Calls the parser directly instead of starting the program, so the stored values themselves can
// be compared.
TEST(CommandLineNumbers, TheLimitsAreTakenAsGiven) {
  // The count of 5 passed with this array is the program name plus two options with their values.
  const char* argv[] = {"quorvel", "--seed", "18446744073709551615", "--levels", "71582"};
  const ParsedCommandLine top = ParseCommandLine(5, argv);
  // Has to stop the test on failure, because options is dereferenced next.
  ASSERT_TRUE(top.options);
  EXPECT_EQ(top.options->seed, UINT64_MAX);
  EXPECT_EQ(top.options->levels, 71582);
  const char* low[] = {"quorvel", "--seed", "0", "--levels", "1"};
  const ParsedCommandLine bottom = ParseCommandLine(5, low);
  ASSERT_TRUE(bottom.options);
  EXPECT_EQ(bottom.options->seed, 0u);
  EXPECT_EQ(bottom.options->levels, 1);
}

TEST(CommandLineHelp, TheHelpListsEveryControl) {
  const char* argv[] = {"quorvel", "--help"};
  ::testing::internal::CaptureStdout();
  // The help goes to standard output during parsing, so the call must lie between the start and
  // the end of the capture. Parsing returns an exit code instead of ending the process, which lets
  // the test go on.
  const ParsedCommandLine parsed = ParseCommandLine(2, argv);
  const std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(parsed.exitCode, 0);
  for (const char* control : {"arrow keys", "A and D", "left stick or d-pad", "Space", "Enter",
                              "controller's A", "Esc", "controller's Start"})
    EXPECT_NE(help.find(control), std::string::npos) << control << " in\n" << help;
  for (const char* option : {"--dev", "--data-dir", "QUORVEL_DEV=1"})
    EXPECT_NE(help.find(option), std::string::npos) << option << " in\n" << help;
}

}  // namespace
}  // namespace Quorvel::Testing
