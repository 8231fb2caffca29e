#pragma once
// The frame loops of one run: headless at the fixed step, or rendered (in the window, whose
// real time is stepped in fixed steps and drawn once, or offscreen, a step a frame), with the
// developer tools the options ask for around the frames (input source, recorder, trace, bot
// summary and session checks).

#include <cstdint>
#include <memory>
#include <optional>

#include "app/program_options.h"
#include "app/run_game.h"
#include "devtools/input_recording.h"
#include "platform/shell/window.h"

namespace Quorvel {

struct RunSetup {
  const ProgramOptions& options;
  const char* argv0;
  std::uint64_t seed;
  std::optional<Devtools::InputRecording> replay;  // --replay, already read
  const RunGameHooks& hooks;
};

// The exit code, as RunGame gives it.
int RunHeadless(RunSetup& setup);
int RunRendered(RunSetup& setup, Platform::Window& window);

// A rendered run a pass of its loop at a time: RunRendered loops over it, the browser's
// animation frames call it. The window must outlive it.
class RenderedRun {
 public:
  RenderedRun(RunSetup& setup, Platform::Window& window);
  ~RenderedRun();
  RenderedRun(const RenderedRun&) = delete;
  RenderedRun& operator=(const RenderedRun&) = delete;

  // One pass: events, the steps real time owes, a drawn frame. False when the run is over.
  bool Frame();
  // After the last pass: the run's report and its exit code.
  int Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace Quorvel
