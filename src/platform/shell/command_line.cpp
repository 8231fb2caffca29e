/*
 * Turns argv into option values and finds the asset folder. ParseCommandLine lets each group bind
 * its options to one parser, parses, and then has each group finish the values that need their own
 * conversion. Errors from both stages leave through the same catch as an exit code. FindAssetsDir
 * stands apart and takes the --assets value as plain text.
 */
#include "platform/shell/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace Quorvel::Platform {
namespace fs = std::filesystem;

namespace {

// "540x960" -> 540, 960; false for anything else.
bool ParseSize(const std::string& text, int& width, int& height) {
  // Each number must end exactly where its part ends, so "540x960px", "540x" and "540 x960" all
  // fail. A minus sign does parse; the range check in Finish refuses it. The width may already be
  // written when the height fails.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const char* end = text.data() + text.size();
  auto [wEnd, wErr] = std::from_chars(text.data(), text.data() + x, width);
  auto [hEnd, hErr] = std::from_chars(text.data() + x + 1, end, height);
  return wErr == std::errc{} && hErr == std::errc{} && wEnd == text.data() + x && hEnd == end;
}

// Indexes into the table in EngineOptionGroup::rows() and must keep its order. A row added in only
// one of the two would bind later names to the wrong fields.
enum EngineRow {
  kHeadless,
  kOffscreen,
  kFrames,
  kSeed,
  kAssets,
  kLogFile,
  kDataDir,
  kSize,
  kDev,
  kFps
};

}  // namespace

std::uint64_t ParseWholeNumber(const std::string& option, const std::string& text,
                               std::uint64_t min, std::uint64_t max) {
  std::uint64_t value{};
  const char* end = text.data() + text.size();
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  // Reports overflow instead of wrapping: 18446744073709551616, one past the 64-bit maximum, is
  // refused even when max is UINT64_MAX.
  const auto [ptr, err] = std::from_chars(text.data(), end, value);
  if (!digits || err != std::errc{} || ptr != end || value < min || value > max)
    throw CLI::ValidationError(option, "expected a whole number of " + std::to_string(min) + ".." +
                                           std::to_string(max) + ", not '" + text + "'");
  return value;
}

const std::vector<OptionRow>& EngineOptionGroup::rows() const {
  // Built on the first call and shared by later ones, so the returned reference stays valid.
  static const std::vector<OptionRow> rows = {
      {"--headless", "Run without a window or GL, at a fixed 1/60 s"},
      {"--offscreen", "Render into an offscreen buffer (no display needed) instead of a window"},
      {"--frames", "Stop after this many frames (0: play until quit)"},
      {"--seed", "Seed the random generator for a repeatable run (0..18446744073709551615)"},
      {"--assets", "The asset folder"},
      {"--log-file", "Also write the log (plain text) to this file"},
      {"--data-dir",
       "The folder of the saved values (default: QUORVEL_DATA_DIR, else $XDG_DATA_HOME/quorvel, "
       "else ~/.local/share/quorvel)"},
      {"--size",
       "Screen size in pixels, WxH (default 540x960); the window opens at it instead of fitting "
       "the screen or the size it was left at"},
      {"--dev",
       "Developer keys: P freezes and saves a screenshot, O resumes; F1 shows the developer "
       "overlay (QUORVEL_DEV=1 too)"},
      {"--fps",
       "Draw at most this many frames per second, 0..1000 (0: the display's rate); kept for the "
       "next launches. The game runs at 60 steps a second whatever it is"},
  };
  return rows;
}

// The parser keeps references to options_ and to this group's strings, so both must outlive the
// parse. Seed, size and frame rate are bound as text, which lets Finish apply its own syntax and
// error wording.
void EngineOptionGroup::Bind(CLI::App& app) {
  const std::vector<OptionRow>& r = rows();
  app.add_flag(r[kHeadless].name, options_.headless, r[kHeadless].help);
  app.add_flag(r[kOffscreen].name, options_.offscreen, r[kOffscreen].help);
  app.add_option(r[kFrames].name, options_.frames, r[kFrames].help)->check(CLI::NonNegativeNumber);
  app.add_option(r[kSeed].name, seed_, r[kSeed].help);
  app.add_option(r[kAssets].name, options_.assetsDir, r[kAssets].help)
      ->check(CLI::ExistingDirectory);
  app.add_option(r[kLogFile].name, options_.logFile, r[kLogFile].help);
  app.add_option(r[kDataDir].name, options_.dataDir, r[kDataDir].help);
  app.add_option(r[kSize].name, size_, r[kSize].help);
  app.add_flag(r[kDev].name, options_.dev, r[kDev].help);
  app.add_option(r[kFps].name, fps_, r[kFps].help);
}

void EngineOptionGroup::Finish(const CLI::App& app) {
  // Asking whether the option was given keeps "--seed 0" apart from no seed at all, which leaves
  // the optional empty. The same goes for --fps.
  if (app.count("--seed")) options_.seed = ParseWholeNumber("--seed", seed_, 0, UINT64_MAX);
  if (app.count("--fps")) options_.fps = static_cast<int>(ParseWholeNumber("--fps", fps_, 0, 1000));
  if (!size_.empty()) {
    options_.sizeGiven = true;
    if (!ParseSize(size_, options_.width, options_.height))
      throw CLI::ValidationError("--size", "expected WxH, e.g. 540x960, not '" + size_ + "'");
    // Both limits are inclusive: 16x16384 passes, 15x960 does not.
    if (options_.width < 16 || options_.height < 16 || options_.width > 16384 ||
        options_.height > 16384)
      throw CLI::ValidationError("--size", "each side must be 16..16384 pixels");
  }
}

std::optional<int> ParseCommandLine(int argc, const char* const* argv, const ProgramText& text,
                                    const std::vector<OptionGroup*>& groups) {
  CLI::App app{text.description};
  app.footer(text.footer);
  app.set_version_flag("--version", std::string("quorvel ") + QUORVEL_VERSION);
  for (OptionGroup* group : groups) group->Bind(app);
  // Hidden: the build writes the manual page with it.
  bool manPage = false;
  // The empty group name keeps the flag out of --help and, through the Shown filter, out of the
  // manual page itself.
  app.add_flag("--man-page", manPage, "Print the manual page (roff) and exit")->group("");
  try {
    app.parse(argc, argv);
    // Returns before Finish, so the page is printed without converting the other options' values.
    if (manPage) {
      std::cout << ManPage(app, text.manPage);
      return 0;
    }
    // Kept inside the try because ValidationError is a ParseError, so a value refused here is
    // reported like a syntax error.
    for (OptionGroup* group : groups) group->Finish(app);
  } catch (const CLI::ParseError& e) {
    // The parser signals --help and --version by exceptions too; exit prints what belongs to each
    // and gives its code.
    return app.exit(e);
  }
  return std::nullopt;
}

fs::path FindAssetsDir(const std::string& fromCommandLine, const char* argv0) {
  std::vector<fs::path> tried;
  // Notes each place before testing it, for the final error message. The error_code form makes an
  // unreadable path count as no folder instead of throwing.
  auto usable = [&](const fs::path& p) {
    tried.push_back(p);
    std::error_code ec;
    return fs::is_directory(p, ec);
  };
  // A folder named explicitly is used or refused; falling through to another one would hide a
  // typing mistake. The absolute path keeps its meaning if the working directory changes later.
  if (!fromCommandLine.empty()) {
    if (usable(fromCommandLine)) return fs::absolute(fromCommandLine);
    throw std::runtime_error("assets: --assets '" + fromCommandLine + "' is not a folder");
  }
  // A variable set to nothing counts as not set.
  if (const char* env = std::getenv("QUORVEL_ASSETS"); env && *env) {
    if (usable(env)) return fs::absolute(env);
    throw std::runtime_error(std::string("assets: QUORVEL_ASSETS '") + env + "' is not a folder");
  }
  std::error_code ec;
  // Gives the real location of the program even when it was started through a symlink. Where the
  // link cannot be read, argv0 is used instead.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = fs::absolute(argv0);
  if (!exe.empty()) {
    // For /usr/bin/quorvel this tries /usr/bin/assets, then /usr/share/quorvel.
    if (usable(exe.parent_path() / "assets")) return exe.parent_path() / "assets";
    if (usable(exe.parent_path().parent_path() / "share" / "quorvel"))
      return exe.parent_path().parent_path() / "share" / "quorvel";
  }
  if (usable(QUORVEL_INSTALL_DATADIR)) return QUORVEL_INSTALL_DATADIR;
  std::string list;
  for (const auto& p : tried) list += " " + p.string();
  throw std::runtime_error("assets: no asset folder found; tried" + list);
}

}  // namespace Quorvel::Platform
