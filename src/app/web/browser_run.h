#pragma once
// The rendered run in the browser: the page's canvas as the window, its animation frames
// (requestAnimationFrame) driving the loop. Everything the run needs is kept off the stack,
// which the browser's event loop unwinds between frames.

#include <cstdint>

#include "app/program_options.h"
#include "app/run_game.h"

namespace Quorvel {

// Starts the run and hands the thread back to the browser; does not return. When the run
// ends, its exit code is Module.quorvelExitCode (and Module.onQuorvelExit is called with it).
[[noreturn]] void RunInBrowser(const ProgramOptions& options, const char* argv0,
                               const RunGameHooks& hooks);

}  // namespace Quorvel
