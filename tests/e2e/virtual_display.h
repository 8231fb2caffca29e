#pragma once
// A virtual X display of the tests' own (Xvfb), for the game in a real window.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/child_process.h"

namespace Quorvel::Testing {

inline std::filesystem::path FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(start, end - start)) / name;
    std::error_code ec;
    if (!candidate.empty() && std::filesystem::is_regular_file(candidate, ec)) return candidate;
    start = end + 1;
  }
  return {};
}

// An X server of its own (Xvfb picks a free display and writes its number to our pipe).
class VirtualDisplay {
 public:
  // The display's name (":N"), or empty with `why` set when none could be started.
  std::string Start(std::string& why, const std::string& screen = "640x1024x24") {
    const std::filesystem::path xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) {
      why = "Xvfb is not installed";
      return {};
    }
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        xvfb.string(), "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
    // Its messages share the pipe; the number is a line of digits alone.
    std::string number;
    const auto numbered = [&] {
      const std::string& out = server_->output();
      for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
           start = end + 1) {
        const std::string line = out.substr(start, end - start);
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
          number = line;
          return true;
        }
      }
      return false;
    };
    if (!server_->WaitUntil(numbered, std::chrono::seconds(30))) {
      why = "Xvfb did not start: " + server_->output();
      return {};
    }
    return ":" + number;
  }
  ~VirtualDisplay() {
    if (!server_) return;
    server_->Signal(SIGTERM);
    if (!server_->WaitUntil([&] { return !server_->running(); }, std::chrono::seconds(10)))
      server_->Kill();
    server_->Reap();
  }

 private:
  std::unique_ptr<ChildProcess> server_;
};

// Windows open the system's X, D-Bus and GL libraries, which keep some memory to the end; under
// the leak checker only the game's own runs (headless, offscreen) are checked for leaks.
inline void ExemptWindowsFromLeakChecks() {
  const char* options = std::getenv("ASAN_OPTIONS");
  const std::string value = std::string(options ? options : "") + ":detect_leaks=0";
  ASSERT_EQ(setenv("ASAN_OPTIONS", value.c_str(), 1), 0);
}

// The windowed program keeps its window's place in the user's config folder: a test's
// windows use a folder of the test's own, so neither the developer's nor another test's place
// applies.
inline void KeepWindowSettingsIn(const std::filesystem::path& folder) {
  ASSERT_EQ(setenv("XDG_CONFIG_HOME", folder.c_str(), 1), 0);
}

}  // namespace Quorvel::Testing
