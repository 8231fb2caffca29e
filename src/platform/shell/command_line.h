#pragma once
// The engine's part of the program's command line, and the parser the program's own options
// join. Every option is a row of one table (name, help): the engine's rows, then the
// program's, in the order --help lists them; a manual page can be made from the same rows.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/man_page.h"

namespace CLI {
class App;
}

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
};

// One option as --help lists it (the parser adds the kind of value it takes).
struct OptionRow {
  std::string name;  // "--frames"
  std::string help;
};

// A group of options: the engine's, or the program's own on top of them.
class OptionGroup {
 public:
  virtual ~OptionGroup() = default;
  // The rows, in the order --help lists them; Bind adds exactly these.
  virtual const std::vector<OptionRow>& rows() const = 0;
  // Adds the rows to the parser, bound to where their values go.
  virtual void Bind(CLI::App& app) = 0;
  // After the parse: converts and checks the values; throws CLI::ValidationError naming the
  // option.
  virtual void Finish(const CLI::App& app) = 0;
};

// The engine's options, parsed into `options`.
class EngineOptionGroup final : public OptionGroup {
 public:
  explicit EngineOptionGroup(CommandLine& options) : options_(options) {}
  const std::vector<OptionRow>& rows() const override;
  void Bind(CLI::App& app) override;
  void Finish(const CLI::App& app) override;

 private:
  CommandLine& options_;
  std::string seed_, size_, fps_;  // checked in Finish
};

// What --help says around the options, and the manual page's own words (the hidden
// --man-page prints the page, written from the same options).
struct ProgramText {
  std::string description;
  std::string footer;
  ManPageText manPage;
};

// A whole number of `min`..`max` in plain decimal digits (no sign, no spaces); anything else
// throws CLI::ValidationError naming the option and its range.
std::uint64_t ParseWholeNumber(const std::string& option, const std::string& text,
                               std::uint64_t min, std::uint64_t max);

// Parses argv into the groups, in their order. Returns nothing to go on, or the exit code to
// stop with at once (--help, --version: 0; a bad value: non-zero, with the reason printed).
std::optional<int> ParseCommandLine(int argc, const char* const* argv, const ProgramText& text,
                                    const std::vector<OptionGroup*>& groups);

// The asset folder: --assets, then QUORVEL_ASSETS, then "assets" next to the executable, then
// the install prefix's share/quorvel. Throws std::runtime_error listing what was tried.
std::filesystem::path FindAssetsDir(const std::string& fromCommandLine, const char* argv0);

}  // namespace Quorvel::Platform
