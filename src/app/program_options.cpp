/*
 * Defines the game's command-line options and parses them together with the engine's into one
 * ProgramOptions. ParseCommandLine hands that object to both option groups, and the platform
 * parser fills it through them. Bind ties each option to a field and sets which may be combined,
 * while Finish converts the one value kept as text until then. The caller gets either the filled
 * options or an exit code.
 */
#include "app/program_options.h"

#include <CLI/CLI.hpp>

namespace Quorvel {
namespace {

// Indexes into the list in rows(), so both must keep the same order: kTrace is 0 and kShotsAt is
// 10. A row added to only one of them would give later options the wrong name and help.
enum GameRow {
  kTrace,
  kRecord,
  kReplay,
  kAutoplay,
  kStyle,
  kHold,
  kLevels,
  kFirstLook,
  kMoments,
  kMomentsOut,
  kShotsAt
};

}  // namespace

const std::vector<Platform::OptionRow>& GameOptionGroup::rows() const {
  // Built on the first call and kept, so the returned reference stays valid. The --levels help is
  // joined at run time from kMaxLevels and reads "at most 71582".
  static const std::vector<Platform::OptionRow> rows = {
      {"--trace",
       "Write every message that reaches a listener on the bus to this file, one JSON line "
       "each"},
      {"--record", "Record the input of every frame to this text file"},
      {"--replay", "Play a recorded session back (its seed and screen size apply)"},
      {"--autoplay", "Let the bot play: fly, swim, or random (a way drawn per level)"},
      {"--style",
       "Autoplay: play as people do: plain (default), straight (never steers), wrong (grows "
       "against its gate's way), late (steers late, overshoots), jitter (small random swipes), "
       "taps (one-frame presses, also during transitions), idle (waits on every window), or "
       "random (a style drawn per level)"},
      {"--hold", "Autoplay: share of the flight (0..1) to hold the press (default 1)"},
      {"--levels", "Autoplay: win this many levels, then quit (default 3, at most " +
                       std::to_string(ProgramOptions::kMaxLevels) + ")"},
      {"--first-look",
       "Autoplay: frames to look at the first start window before the first tap (default 0: "
       "tap at once; the contact sheet waits to shoot it)"},
      {"--moments",
       "Find the frames of the moments listed in this file (events such as walk, stage+2, "
       "judge, launch; see src/devtools/shot_moments.h) and end the session once all are known"},
      {"--moments-out", "Write the shot plan of --moments to this file"},
      {"--shots-at",
       "Save the frames of this shot plan as PNGs beside it, then end the session (with "
       "--offscreen)"},
  };
  return rows;
}

// An option that is not given leaves its field alone, so the defaults in ProgramOptions hold.
void GameOptionGroup::Bind(CLI::App& app) {
  const std::vector<Platform::OptionRow>& r = rows();
  app.add_option(r[kTrace].name, options_.traceFile, r[kTrace].help);
  auto* record = app.add_option(r[kRecord].name, options_.recordFile, r[kRecord].help);
  auto* replay = app.add_option(r[kReplay].name, options_.replayFile, r[kReplay].help);
  // ParseWay in run_loops.cpp turns any text but "fly" and "swim" into the random way, so this
  // check is what stops a misspelt way from playing as random.
  auto* autoplay = app.add_option(r[kAutoplay].name, options_.autoplay, r[kAutoplay].help)
                       ->check(CLI::IsMember({"fly", "swim", "random"}));
  // Keep these names in step with Devtools::ParseStyle: Run throws on a style it doesn't know.
  app.add_option(r[kStyle].name, options_.style, r[kStyle].help)
      ->check(CLI::IsMember(
          {"plain", "straight", "wrong", "late", "jitter", "taps", "idle", "random"}));
  app.add_option(r[kHold].name, options_.hold, r[kHold].help)->check(CLI::Range(0.0f, 1.0f));
  // Bound as text, with no check here; Finish turns it into a number.
  app.add_option(r[kLevels].name, levels_, r[kLevels].help);
  app.add_option(r[kFirstLook].name, options_.firstLook, r[kFirstLook].help)
      ->check(CLI::Range(0, 100000));
  auto* moments = app.add_option(r[kMoments].name, options_.momentsFile, r[kMoments].help);
  auto* momentsOut =
      app.add_option(r[kMomentsOut].name, options_.momentsOutFile, r[kMomentsOut].help);
  auto* shotsAt = app.add_option(r[kShotsAt].name, options_.shotsAtFile, r[kShotsAt].help);
  // Each needs the other, so giving just one of the two is refused.
  moments->needs(momentsOut);
  momentsOut->needs(moments);
  shotsAt->excludes(moments);
  // Both exclusions apply to --replay. --record and --autoplay may still be given together, which
  // records the bot's input.
  replay->excludes(record)->excludes(autoplay);
}

void GameOptionGroup::Finish(const CLI::App& app) {
  // Without the option levels_ is empty, so parsing is skipped and the default of 3 stays. The
  // upper bound keeps the bot's budget in an int: 71582 * 30000 is 2147460000, while one level
  // more would pass 2147483647.
  if (app.count("--levels"))
    options_.levels = static_cast<int>(
        Platform::ParseWholeNumber("--levels", levels_, 1, ProgramOptions::kMaxLevels));
}

const Platform::ProgramText& ProgramHelpText() {
  static const Platform::ProgramText text{
      "Quorvel: steer the runner through pickups, grow wings or fins, and land on the best "
      "multiplier board.",
      "Controls: steer by sliding the mouse or a finger, with the arrow keys (A and D too), or "
      "with a game controller's left stick or d-pad. Tap, Space, Enter or the controller's A "
      "starts, holds the finale and presses Next or Retry. Esc or the controller's Start "
      "pauses. F11: fullscreen; Ctrl+Q: quit.",
      {.name = "quorvel",
       .section = 6,
       .summary = "3D runner game: grow wings or fins and land on the best board",
       .version = QUORVEL_VERSION,
       .extra = {
           {"FILES",
            "$XDG_DATA_HOME/quorvel/saved_values.db (default ~/.local/share/quorvel): the saved "
            "level, coins and settings; saved_values.db.bak beside it is the last good copy a "
            "damaged store is restored from.\n\n"
            "$XDG_STATE_HOME/quorvel/quorvel.log (default ~/.local/state/quorvel): the windowed "
            "game's log, the previous launch's kept as quorvel.log.1, unless --log-file is "
            "given."},
           {"ENVIRONMENT",
            "QUORVEL_ASSETS: the asset folder when --assets is not given.\n\n"
            "QUORVEL_DATA_DIR: the folder of the saved values when --data-dir is not given."},
       }}};
  return text;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  // Declared before the groups because both write into this same object.
  ProgramOptions options;
  Platform::EngineOptionGroup engine(options);
  GameOptionGroup game(options);
  // Tests whether a code is present, not its value: --help gives 0, which must still stop the
  // program.
  if (const std::optional<int> stop =
          Platform::ParseCommandLine(argc, argv, ProgramHelpText(), {&engine, &game}))
    return {std::nullopt, *stop};
  return {options, 0};
}

}  // namespace Quorvel
