// The program's own files on a device that takes nothing (/dev/full) or gives without end
// (/dev/zero): one error line naming the option, the file and the reason, and a non-zero exit,
// since the recording, the trace or the log asked for was what the run was for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/program_run.h"
#include "support/test_engine.h"

namespace Quorvel::Testing {
namespace {

TEST(ProgramFiles, AFileThatCannotBeWrittenOrReadIsOneErrorLineAndANonZeroExit) {
  const std::string full = "'/dev/full': No space left on device";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--record", "/dev/full"}, "[error] --record: cannot write " + full},
      {{"--trace", "/dev/full"}, "[error] --trace: cannot write " + full},
      {{"--log-file", "/dev/full"}, "[error] log: cannot write the log file " + full},
      {{"--replay", "/dev/zero"}, "[error] /dev/zero:1: a line longer than 1024 bytes"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    TempDir dir;
    std::vector<std::string> argv = {QUORVEL_PROGRAM, "--headless", "--frames",
                                     "120",           "--data-dir", dir.path()};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramRun run = RunProgram(argv);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.code, 1);
    const std::vector<std::string> errors = ErrorLines(run.output);
    ASSERT_EQ(errors.size(), 1u) << run.output;
    EXPECT_NE(errors[0].find(message), std::string::npos) << errors[0];
  }
}

}  // namespace
}  // namespace Quorvel::Testing
