#pragma once
// The program's command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Quorvel::Platform {

struct CommandLine {
  bool headless = false;
  bool offscreen = false;  // render without a display (SDL's offscreen driver)
  int frames = 0;          // 0: until the game quits
  std::optional<std::uint64_t> seed;
  std::string assetsDir;
  std::string logFile;
  std::string dataDir;  // empty: see ResolveDataDir
  int width = 540;
  int height = 960;
  bool sizeGiven = false;  // --size: the window opens at it, not at a fitted or kept size
  bool dev = false;        // the developer keys and overlay (QUORVEL_DEV=1 too)
  // The most frames drawn a second (0: the display's vsync); none given: the saved setting.
  std::optional<int> fps;
  // Developer tools, run by the game's devtools: a JSON line per bus message, the input of
  // every frame to a file or back from one, and the autoplay bot.
  std::string traceFile;
  std::string recordFile;
  std::string replayFile;
  std::string autoplay;  // empty, "fly", "swim" or "random"
  std::string style;     // how the bot plays (empty: "plain"); the devtools list the names
  float hold = 1.0f;     // share of the flight the bot holds the press
  int levels = 3;        // levels the bot wins before the program quits
  // The most --levels takes: a frame budget of up to 30000 frames per level stays within int.
  static constexpr int kMaxLevels = 71582;
};

// Parses argv. Returns the options, or an exit code when the program should stop at once
// (--help, --version: 0; a bad value: non-zero, with the reason printed).
struct ParsedCommandLine {
  std::optional<CommandLine> options;
  int exitCode = 0;
};
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// The asset folder: --assets, then QUORVEL_ASSETS, then "assets" next to the executable, then
// the install prefix's share/quorvel. Throws std::runtime_error listing what was tried.
std::filesystem::path FindAssetsDir(const std::string& fromCommandLine, const char* argv0);

}  // namespace Quorvel::Platform
