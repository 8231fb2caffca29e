#include "app/run_game.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <random>

#include "app/run_loops.h"
#include "devtools/asset_version.h"
#include "devtools/autoplay_style.h"
#include "devtools/input_recording.h"
#include "platform/kernel/random.h"
#include "platform/log/log.h"
#include "platform/shell/backend_sets.h"
#include "platform/shell/window.h"
#include "platform/shell/window_settings.h"
#include "platform/store/data_dir.h"
#include "platform/store/key_value_store.h"
#include "runner/game_sounds.h"
#ifdef __EMSCRIPTEN__
#include "app/web/browser_run.h"
#endif

namespace Quorvel {
namespace {

using namespace Platform;
namespace fs = std::filesystem;

// The user setting of the frame cap (--fps), kept when given on the command line.
constexpr const char* kFpsCapKey = "FpsCap";

// The frame cap: --fps, kept for the next launches, else the one kept.
int FpsCap(const ProgramOptions& options) {
  KeyValueStore& store = KeyValueStore::Shared();
  if (options.fps) {
    store.SetInt(kFpsCapKey, *options.fps);
    return *options.fps;
  }
  return std::clamp(store.GetInt(kFpsCapKey, 0), 0, 1000);
}

// The packaged icon: installed in the share folder the assets are in (share/quorvel or
// share/games/quorvel), or in the source tree's packaging folder beside its assets (the build
// tree's assets are a link to those). Empty (and a note) when there is none.
std::string IconFile(const ProgramOptions& options, const char* argv0) {
  const fs::path found = FindAssetsDir(options.assetsDir, argv0);
  std::error_code ec;
  const fs::path hicolor = fs::path("icons") / "hicolor" / "256x256" / "apps" / "quorvel.png";
  for (const fs::path& assets : {found, fs::weakly_canonical(found, ec)})
    for (const fs::path& candidate :
         {assets.parent_path() / hicolor, assets.parent_path().parent_path() / hicolor,
          assets.parent_path() / "packaging" / "icons" / "quorvel-256.png"})
      if (fs::is_regular_file(candidate, ec)) return candidate.string();
  Log::Info("window: no icon found beside the assets in " + found.string());
  return {};
}

// Where the window was left last time, if anywhere (with no home folder: nowhere, and why).
std::optional<WindowPlacement> RememberedWindow() {
  try {
    return ReadWindowSettings(WindowSettingsFile());
  } catch (const std::exception& e) {
    Log::Warning(std::string(e.what()) + "; the window's place is not kept");
    return std::nullopt;
  }
}

// Where the window was left, for the next launch.
void KeepWindowPlacement(const Window& window) {
  try {
    WriteWindowSettings(WindowSettingsFile(), window.placement());
  } catch (const std::exception& e) {
    Log::Warning(std::string(e.what()) + "; the window's place is not kept");
  }
}

int Run(ProgramOptions options, const char* argv0, const RunGameHooks& hooks) {
  Log::Configure({.filePath = options.logFile});
  if (!std::isfinite(options.hold))
    throw std::runtime_error("--hold: expected a share of the flight from 0 to 1");
  if (!options.style.empty() && !Devtools::ParseStyle(options.style))
    throw std::runtime_error("--style: no autoplay style is named '" + options.style + "'");
  // The sounds are synthesised while the window, the renderer and the scene come up; a run
  // that plays none (headless, or offscreen with nothing to play through) names them only.
  if (options.headless || !Platform::WindowBackendsPlaySound(options.offscreen))
    Behaviour::GameSounds::PrepareSilent();
  else
    Behaviour::GameSounds::Prepare();

  std::optional<Devtools::InputRecording> replay;
  if (!options.replayFile.empty()) {
    replay = Devtools::ReadInputRecording(options.replayFile);
    const Devtools::InputRecordingHeader& header = replay->header;
    if (options.seed && *options.seed != header.seed)
      Log::Warning(fmt::format("--replay: the recording's seed {} replaces --seed {}", header.seed,
                               *options.seed));
    options.seed = header.seed;
    options.width = header.screenWidth;
    options.height = header.screenHeight;
    const std::string assets = Devtools::AssetVersion(FindAssetsDir(options.assetsDir, argv0));
    if (assets != header.assetVersion)
      Log::Warning(
          fmt::format("--replay: recorded on assets {}, these are {}; the replay may differ",
                      header.assetVersion, assets));
  }
  // A recorded or autoplayed session needs a known seed to be repeatable.
  if (!options.seed && (!options.recordFile.empty() || !options.autoplay.empty())) {
    options.seed = std::random_device{}();
    Log::Info(fmt::format("seed {}", *options.seed));
  }
  if (options.seed) Random::Seed(*options.seed);
  KeyValueStore::OpenSharedIn(options.dataDir);

  RunSetup setup{options, argv0, options.seed.value_or(0), std::move(replay), hooks};
  if (options.headless) return RunHeadless(setup);
#ifdef __EMSCRIPTEN__
  RunInBrowser(options, argv0, hooks);
#endif

  std::optional<Window> window;
  const bool shown = !options.offscreen;
  try {
    window.emplace(WindowOptions{
        .width = options.width,
        .height = options.height,
        .offscreen = options.offscreen,
        .fpsCap = shown ? FpsCap(options) : 0,
        .remembered = shown ? RememberedWindow() : std::nullopt,
        .windowSize = options.sizeGiven ? std::optional(glm::ivec2(options.width, options.height))
                                        : std::nullopt,
        .iconFile = shown ? IconFile(options, argv0) : std::string()});
  } catch (const NoDisplayError& e) {
    Log::Warning(std::string(e.what()) + "; running headless instead");
    return RunHeadless(setup);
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
  const int status = RunRendered(setup, *window);
  if (!window->offscreen()) KeepWindowPlacement(*window);
  return status;
}

}  // namespace

int RunGame(const ProgramOptions& options, const char* argv0, const RunGameHooks& hooks) {
  int status = 1;
  try {
    status = Run(options, argv0, hooks);
  } catch (const std::exception& e) {
    Log::Error(e.what());
  }
  // A log file asked for on the command line that lost lines is a failed run too.
  if (!options.logFile.empty() && Log::FileWriteFailed()) status = 1;
  return status;
}

}  // namespace Quorvel
