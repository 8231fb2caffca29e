/*
 * Turns argv into a CommandLine or an exit code, and finds the asset folder. ParseCommandLine
 * declares the options to CLI11, which writes most values straight into the struct; seed, fps,
 * levels and size arrive as text and are checked after the parse. Their errors are thrown as
 * CLI11's own, so a bad number leaves through the same catch as an unknown option. FindAssetsDir
 * is a separate step that tries its places in order and stops at the first usable one.
 */
#include "platform/app/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "platform/app/man_page.h"

namespace Quorvel::Platform {
namespace fs = std::filesystem;

namespace {

// "540x960" -> 540, 960; false for anything else.
bool ParseSize(const std::string& text, int& width, int& height) {
  // Both numbers must use up their whole side of the first 'x', so "540x960x2" fails at the second
  // 'x'. A minus sign does parse here; the caller's range check refuses it. On failure `width` may
  // already be overwritten.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const char* end = text.data() + text.size();
  auto [wEnd, wErr] = std::from_chars(text.data(), text.data() + x, width);
  auto [hEnd, hErr] = std::from_chars(text.data() + x + 1, end, height);
  return wErr == std::errc{} && hErr == std::errc{} && wEnd == text.data() + x && hEnd == end;
}

// A whole number of `min`..`max` in plain decimal digits (no sign, no spaces); anything else
// is refused naming the option and its range.
template <class T>
T ParseWhole(const std::string& option, const std::string& text, T min, T max) {
  T value{};
  const char* end = text.data() + text.size();
  // from_chars would take "-0" for a signed type, so the digits are checked separately. On
  // overflow it leaves `value` at 0, which can lie inside the range, so `err` has to be tested
  // too.
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  const auto [ptr, err] = std::from_chars(text.data(), end, value);
  if (!digits || err != std::errc{} || ptr != end || value < min || value > max)
    throw CLI::ValidationError(option, "expected a whole number of " + std::to_string(min) + ".." +
                                           std::to_string(max) + ", not '" + text + "'");
  return value;
}

// The manual page's words beyond the option table.
ManPageText ManText() {
  return {
      .name = "quorvel",
      .section = 6,
      .summary = "3D runner game: grow wings or fins and land on the best board",
      .version = QUORVEL_VERSION,
      .extra = {
          {"FILES",
           "$XDG_DATA_HOME/quorvel/saved_values.db (default ~/.local/share/quorvel): the saved "
           "level, coins and settings; saved_values.db.bak beside it is the last good copy a "
           "damaged store is restored from.\n\n"
           "$XDG_STATE_HOME/quorvel/quorvel.log (default ~/.local/state/quorvel): the windowed "
           "game's log, the previous launch's kept as quorvel.log.1, unless --log-file is given."},
          {"ENVIRONMENT",
           "QUORVEL_ASSETS: the asset folder when --assets is not given.\n\n"
           "QUORVEL_DATA_DIR: the folder of the saved values when --data-dir is not given."},
      }};
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  // CLI11 keeps references to the bound variables and fills them during parse, so `options` and
  // the strings below must live until then. An option that is not given leaves the struct's
  // default in place.
  CommandLine options;
  CLI::App app{
      "Quorvel: steer the runner through pickups, grow wings or fins, and land on the "
      "best multiplier board."};
  app.footer(
      "Controls: steer by sliding the mouse or a finger, with the arrow keys (A and D too), or "
      "with a game controller's left stick or d-pad. Tap, Space, Enter or the controller's A "
      "starts, holds the finale and presses Next or Retry. Esc or the controller's Start "
      "pauses. F11: fullscreen; Ctrl+Q: quit.");
  // CLI11 reports --version and --help by throwing a ParseError whose exit code is 0, so both end
  // in the catch below.
  app.set_version_flag("--version", std::string("quorvel ") + QUORVEL_VERSION);
  app.add_flag("--headless", options.headless, "Run without a window or GL, at a fixed 1/60 s");
  app.add_flag("--offscreen", options.offscreen,
               "Render into an offscreen buffer (no display needed) instead of a window");
  app.add_option("--frames", options.frames, "Stop after this many frames (0: play until quit)")
      ->check(CLI::NonNegativeNumber);
  // Bound as text so that ParseWhole alone decides which spellings count as a number.
  std::string seed;
  app.add_option("--seed", seed,
                 "Seed the random generator for a repeatable run (0..18446744073709551615)");
  app.add_option("--assets", options.assetsDir, "The asset folder")->check(CLI::ExistingDirectory);
  app.add_option("--log-file", options.logFile, "Also write the log (plain text) to this file");
  app.add_option("--data-dir", options.dataDir,
                 "The folder of the saved values (default: QUORVEL_DATA_DIR, else "
                 "$XDG_DATA_HOME/quorvel, else ~/.local/share/quorvel)");
  std::string size;
  app.add_option("--size", size,
                 "Screen size in pixels, WxH (default 540x960); the window opens at it instead "
                 "of fitting the screen or the size it was left at");
  app.add_flag("--dev", options.dev,
               "Developer keys: P freezes and saves a screenshot, O resumes; F1 shows the "
               "developer overlay (QUORVEL_DEV=1 too)");
  app.add_option("--trace", options.traceFile,
                 "Write every message that reaches a listener on the bus to this file, one JSON "
                 "line each");
  auto* record = app.add_option("--record", options.recordFile,
                                "Record the input of every frame to this text file");
  auto* replay = app.add_option("--replay", options.replayFile,
                                "Play a recorded session back (its seed and screen size apply)");
  // IsMember compares exactly, so "Fly" is refused.
  auto* autoplay = app.add_option("--autoplay", options.autoplay,
                                  "Let the bot play: fly, swim, or random (a way drawn per level)")
                       ->check(CLI::IsMember({"fly", "swim", "random"}));
  app.add_option("--style", options.style,
                 "Autoplay: play as people do: plain (default), straight (never steers), wrong "
                 "(grows against its gate's way), late (steers late, overshoots), jitter (small "
                 "random swipes), taps (one-frame presses, also during transitions), idle "
                 "(waits on every window), or random (a style drawn per level)")
      ->check(CLI::IsMember(
          {"plain", "straight", "wrong", "late", "jitter", "taps", "idle", "random"}));
  app.add_option("--hold", options.hold,
                 "Autoplay: share of the flight (0..1) to hold the press (default 1)")
      ->check(CLI::Range(0.0f, 1.0f));
  std::string fps;
  app.add_option("--fps", fps,
                 "Draw at most this many frames per second, 0..1000 (0: the display's rate); "
                 "kept for the next launches. The game runs at 60 steps a second whatever it is");
  std::string levels;
  app.add_option("--levels", levels,
                 "Autoplay: win this many levels, then quit (default 3, at most " +
                     std::to_string(CommandLine::kMaxLevels) + ")");
  // A replay brings its own input, so it goes with neither a recording nor the bot. Recording a
  // bot's run stays possible.
  replay->excludes(record)->excludes(autoplay);
  // Hidden: the build writes the manual page with it.
  bool manPage = false;
  // The empty group name is what keeps the flag out of the help.
  app.add_flag("--man-page", manPage, "Print the manual page (roff) and exit")->group("");
  try {
    app.parse(argc, argv);
    if (manPage) {
      std::cout << ManPage(app, ManText());
      // No options with code 0 tells the caller to stop successfully.
      return {std::nullopt, 0};
    }
    // Asks whether the option was given, not what it holds: 0 is a valid seed and a valid fps, and
    // both fields must stay empty when the option is absent, so that the two cases can be told
    // apart.
    if (app.count("--seed"))
      options.seed = ParseWhole<std::uint64_t>("--seed", seed, 0, UINT64_MAX);
    if (app.count("--fps")) options.fps = ParseWhole("--fps", fps, 0, 1000);
    // At the limit, 71582 levels of 30000 frames make 2147460000, just below int's 2147483647; one
    // more level would pass it.
    if (app.count("--levels"))
      options.levels = ParseWhole("--levels", levels, 1, CommandLine::kMaxLevels);
    if (!size.empty()) {
      options.sizeGiven = true;
      if (!ParseSize(size, options.width, options.height))
        throw CLI::ValidationError("--size", "expected WxH, e.g. 540x960, not '" + size + "'");
      // Also catches the negative sides that ParseSize lets through, such as -540x960.
      if (options.width < 16 || options.height < 16 || options.width > 16384 ||
          options.height > 16384)
        throw CLI::ValidationError("--size", "each side must be 16..16384 pixels");
    }
  } catch (const CLI::ParseError& e) {
    // exit prints the help, the version or the error, and returns the code that belongs to it.
    return {std::nullopt, app.exit(e)};
  }
  return {options, 0};
}

fs::path FindAssetsDir(const std::string& fromCommandLine, const char* argv0) {
  std::vector<fs::path> tried;
  auto usable = [&](const fs::path& p) {
    tried.push_back(p);
    // With an error code, a path that cannot be examined counts as unusable instead of throwing
    // out of the search.
    std::error_code ec;
    return fs::is_directory(p, ec);
  };
  // A folder asked for by name has no fallback: a mistyped path is reported rather than quietly
  // replaced by an installed copy. The environment variable below follows the same rule.
  if (!fromCommandLine.empty()) {
    if (usable(fromCommandLine)) return fs::absolute(fromCommandLine);
    throw std::runtime_error("assets: --assets '" + fromCommandLine + "' is not a folder");
  }
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("QUORVEL_ASSETS"); env && *env) {
    if (usable(env)) return fs::absolute(env);
    throw std::runtime_error(std::string("assets: QUORVEL_ASSETS '") + env + "' is not a folder");
  }
  std::error_code ec;
  // On Linux this link names the running binary even when it was started through PATH, where argv0
  // may be a bare name. argv0, taken from the current directory, serves only when the link cannot
  // be read.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = fs::absolute(argv0);
  if (!exe.empty()) {
    // For /opt/quorvel/bin/quorvel this tries /opt/quorvel/bin/assets, then
    // /opt/quorvel/share/quorvel.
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
