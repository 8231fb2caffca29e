#pragma once
// RunGame: the whole program after its command line is parsed, so tests can run it as the
// program runs. It opens the store, starts the engine on the main scene (in a window,
// offscreen, or headless at the fixed step), installs the input source (the window's, the
// autoplay bot, or a replay fed through the scripted source), wraps it for --record,
// writes --trace, and runs frames until the game quits, the bot has won its levels, the
// replay has run out or the frame budget is spent.

#include <functional>

#include "app/program_options.h"
#include "platform/kernel/engine.h"

namespace Quorvel {

// What a test can add to a run without a command-line flag.
struct RunGameHooks {
  // The bot's first runs steer against its way (so they fail); see AutoplayOptions.
  int autoplayRunsAgainstTheWay = 0;
  // Called after every frame with the running engine.
  std::function<void(Platform::Engine&)> afterFrame;
  // A bot session is held to the session checks (devtools/session_checker.h); a test that
  // breaks the game's rules on purpose turns them off.
  bool checkSession = true;
};

// The program's exit code: 0, or 1 after an error (logged) or an autoplay session that did not
// win its levels within the frame budget.
int RunGame(const ProgramOptions& options, const char* argv0, const RunGameHooks& hooks = {});

}  // namespace Quorvel
