/*
 * Runs a rendered game on the browser's animation frames. RunInBrowser fills one static
 * BrowserRun, builds the window and the run in it, then registers AnimationFrame, which finds the
 * same object through Current and asks it for one frame per call. A finished run, a thrown
 * std::exception or a failed start goes through Ended, which stops the loop and hands the exit
 * code to the page.
 */
#include "app/web/browser_run.h"

#include <emscripten.h>
#include <fmt/format.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/run_loops.h"
#include "platform/log/log.h"
#include "platform/shell/window.h"

namespace Quorvel {
namespace {

using namespace Platform;

// setup refers to options, argv0 and hooks in this same object, so it must stay at one address
// once setup is filled. Members are destroyed in reverse order, so run goes before the window it
// needs.
struct BrowserRun {
  BrowserRun(const ProgramOptions& given, const char* program, const RunGameHooks& given_hooks)
      : options(given), argv0(program ? program : ""), hooks(given_hooks) {}

  ProgramOptions options;
  std::string argv0;
  RunGameHooks hooks;
  std::optional<RunSetup> setup;
  std::optional<Window> window;
  std::unique_ptr<RenderedRun> run;
};

// Lives as long as the page: the last frame stays on the canvas when the run is over.
std::unique_ptr<BrowserRun>& Current() {
  static std::unique_ptr<BrowserRun> current;
  return current;
}

void Ended(int status) {
  emscripten_cancel_main_loop();
  Log::Info(fmt::format("browser: the run is over, exit code {}", status));
  // clang-format off
  EM_ASM({
    Module.quorvelExitCode = $0;
    if (typeof Module.onQuorvelExit === 'function') Module.onQuorvelExit($0);
  }, status);
  // clang-format on
}

void AnimationFrame(void*) {
  BrowserRun& current = *Current();
  // Stays 1 when Frame or Finish throws.
  int status = 1;
  try {
    if (current.run->Frame()) return;
    status = current.run->Finish();
  } catch (const std::exception& e) {
    Log::Error(e.what());
  }
  Ended(status);
}

}  // namespace

void RunInBrowser(const ProgramOptions& options, const char* argv0, const RunGameHooks& hooks) {
  auto& current = Current();
  current = std::make_unique<BrowserRun>(options, argv0, hooks);
  BrowserRun& b = *current;
  b.setup.emplace(
      RunSetup{b.options, b.argv0.c_str(), b.options.seed.value_or(0), std::nullopt, b.hooks});
  int status = 1;
  try {
    b.window.emplace(WindowOptions{.width = b.options.width, .height = b.options.height});
    b.run = std::make_unique<RenderedRun>(*b.setup, *b.window);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    Ended(status);
    emscripten_exit_with_live_runtime();
  }
  // 0 frames a second: on the browser's animation frames. Does not return.
  emscripten_set_main_loop_arg(AnimationFrame, nullptr, 0, 1);
  std::terminate();  // not reached
}

}  // namespace Quorvel
