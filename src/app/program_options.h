#pragma once
// The program's command line: the engine's options (platform/shell/command_line.h) and the
// game's own, the developer tools' among them, listed and parsed together.

#include <optional>
#include <string>
#include <vector>

#include "platform/shell/command_line.h"

namespace Quorvel {

struct ProgramOptions : Platform::CommandLine {
  // Developer tools: a JSON line per bus message, the input of every frame to a file or back
  // from one, and the autoplay bot.
  std::string traceFile;
  std::string recordFile;
  std::string replayFile;
  std::string autoplay;  // empty, "fly", "swim" or "random"
  std::string style;     // how the bot plays (empty: "plain"); the devtools list the names
  float hold = 1.0f;     // share of the flight the bot holds the press
  int levels = 3;        // levels the bot wins before the program quits
  int firstLook = 0;     // frames the bot looks at the first start window before it taps
  // The contact sheet's sessions: a moment list to find and the shot plan written from it,
  // or a plan to shoot.
  std::string momentsFile;
  std::string momentsOutFile;
  std::string shotsAtFile;
  // The most --levels takes: a frame budget of up to 30000 frames per level stays within int.
  static constexpr int kMaxLevels = 71582;
};

// The game's options, parsed into `options`.
class GameOptionGroup final : public Platform::OptionGroup {
 public:
  explicit GameOptionGroup(ProgramOptions& options) : options_(options) {}
  const std::vector<Platform::OptionRow>& rows() const override;
  void Bind(CLI::App& app) override;
  void Finish(const CLI::App& app) override;

 private:
  ProgramOptions& options_;
  std::string levels_;  // checked in Finish
};

// What --help says around the options.
const Platform::ProgramText& ProgramHelpText();

// Parses argv. Returns the options, or an exit code when the program should stop at once
// (--help, --version: 0; a bad value: non-zero, with the reason printed).
struct ParsedCommandLine {
  std::optional<ProgramOptions> options;
  int exitCode = 0;
};
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace Quorvel
