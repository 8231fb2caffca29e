// Quorvel: the program. Parses the command line, starts the engine on the main scene and
// runs frames until the game quits or the frame budget is spent: in a window, offscreen, or
// headless at the fixed step.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

#include "platform/app/command_line.h"
#include "platform/app/engine.h"
#include "platform/app/random.h"
#include "platform/app/window.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/log/log.h"
#include "platform/store/data_dir.h"
#include "platform/store/key_value_store.h"

namespace {

using namespace Quorvel::Platform;

// A stall (a dragged window, a breakpoint) must not move the game on by more than this.
constexpr float kMaxFrameSeconds = 0.1f;
// Runs without a window stop after this many frames unless --frames says otherwise.
constexpr int kUnwatchedFrames = 600;

EngineOptions MakeEngineOptions(const CommandLine& options, const char* argv0, bool headless) {
  return {.assetsDir = FindAssetsDir(options.assetsDir, argv0),
          .headless = headless,
          .screenWidth = options.width,
          .screenHeight = options.height};
}

int RunHeadless(const CommandLine& options, const char* argv0) {
  Engine engine(MakeEngineOptions(options, argv0, true));
  engine.LoadScene("Scenes/Main");
  const int frames = options.frames > 0 ? options.frames : kUnwatchedFrames;
  int stepped = 0;
  while (stepped < frames && !engine.quitRequested()) {
    engine.StepFixed();
    ++stepped;
  }
  Log::Info(fmt::format("stepped {} frames headless ({} objects in the scene)", stepped,
                        engine.scene().objectCount()));
  return 0;
}

int RunRendered(const CommandLine& options, const char* argv0, Window& window) {
  Engine engine(MakeEngineOptions(options, argv0, false));
  if (!window.offscreen())
    engine.Get<Input>().SetSource(std::make_unique<SdlInput>(
        [&window](const glm::vec2& p) { return window.PointerToScreen(p); }));
  engine.LoadScene("Scenes/Main");
  // Offscreen nobody watches in real time: step the fixed frame, as fast as it renders.
  const int frames =
      options.frames > 0 ? options.frames : (window.offscreen() ? kUnwatchedFrames : 0);
  int stepped = 0;
  auto last = std::chrono::steady_clock::now();
  while (!engine.quitRequested() && !window.quitRequested() && (frames == 0 || stepped < frames)) {
    window.PollEvents();
    if (window.offscreen()) {
      engine.StepFixed();
    } else {
      const auto now = std::chrono::steady_clock::now();
      const float seconds = std::chrono::duration<float>(now - last).count();
      last = now;
      engine.Step(std::clamp(seconds, 0.0f, kMaxFrameSeconds));
    }
    ++stepped;
  }
  Log::Info(
      fmt::format("ran {} frames {}", stepped, window.offscreen() ? "offscreen" : "in the window"));
  return 0;
}

int Run(const CommandLine& options, const char* argv0) {
  Log::Configure({.filePath = options.logFile});
  if (options.seed) Random::Seed(*options.seed);
  KeyValueStore::OpenSharedIn(options.dataDir);
  if (options.headless) return RunHeadless(options, argv0);

  std::optional<Window> window;
  try {
    window.emplace(WindowOptions{
        .width = options.width, .height = options.height, .offscreen = options.offscreen});
  } catch (const NoDisplayError& e) {
    Log::Warning(std::string(e.what()) + "; running headless instead");
    return RunHeadless(options, argv0);
  }
  // A game started from the desktop has no terminal to read: its log goes to the state folder.
  if (!window->offscreen() && options.logFile.empty()) {
    try {
      const auto file = PrepareStateLogFile();
      Log::Configure({.filePath = file.string()});
      Log::Info("log: writing to " + file.string());
    } catch (const std::exception& e) {
      Log::Warning(std::string(e.what()) + "; logging to the console only");
    }
  }
  if (window->offscreen())
    Log::Info(
        fmt::format("rendering offscreen at {}x{} (no window)", options.width, options.height));
  return RunRendered(options, argv0, *window);
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  try {
    return Run(*parsed.options, argv[0]);
  } catch (const std::exception& e) {
    Log::Error(e.what());
    return 1;
  }
}
