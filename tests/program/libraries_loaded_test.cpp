// SDL (and the window, sound and input libraries it brings) is loaded when the program first
// needs it: a headless run never does, an offscreen run opens its window through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program/program_run.h"

namespace Quorvel::Testing {
namespace {

// The program's run with the dynamic loader naming every library it loads. Only what is
// loaded is asked here: under the leak checker, what the window's system libraries keep to the
// end is not this test's concern.
ProgramRun RunListingLibraries(const std::vector<std::string>& args) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string kept = asan ? asan : "";
  ::setenv("ASAN_OPTIONS", (kept + ":detect_leaks=0").c_str(), 1);
  ::setenv("LD_DEBUG", "files", 1);
  ProgramRun run = RunProgram(args);
  ::unsetenv("LD_DEBUG");
  if (asan) {
    ::setenv("ASAN_OPTIONS", kept.c_str(), 1);
  } else {
    ::unsetenv("ASAN_OPTIONS");
  }
  return run;
}

TEST(LibrariesLoaded, SdlOnlyWhenAWindowOpens) {
  struct Case {
    const char* mode;
    bool loadsSdl;
  };
  for (const Case c : {Case{"--headless", false}, Case{"--offscreen", true}}) {
    SCOPED_TRACE(c.mode);
    const ProgramRun run = RunListingLibraries({QUORVEL_PROGRAM, c.mode, "--frames", "1"});
    EXPECT_EQ(run.code, 0) << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find("file=libquorvel_platform"), std::string::npos)
        << "the loader listed nothing";
    EXPECT_EQ(run.output.find("file=libSDL2") != std::string::npos, c.loadsSdl);
  }
}

}  // namespace
}  // namespace Quorvel::Testing
