#include "devtools/run_game.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <string_view>

#include "core/message/message_manager.h"
#include "devtools/asset_version.h"
#include "devtools/autoplay.h"
#include "devtools/input_recording.h"
#include "devtools/message_trace.h"
#include "devtools/resident_memory.h"
#include "devtools/run_summary.h"
#include "devtools/session_checker.h"
#include "platform/app/quit_signals.h"
#include "platform/app/random.h"
#include "platform/app/window.h"
#include "platform/app/window_settings.h"
#include "platform/backends/backend_sets.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/render/frame_image.h"
#include "platform/render/render_system.h"
#include "platform/store/data_dir.h"
#include "platform/store/key_value_store.h"
#include "runner/game_sounds.h"
#include "ui/ui_component.h"
#include "ui/ui_manager.h"

namespace Quorvel {
namespace {

using namespace Platform;
namespace fs = std::filesystem;

// A stall (a dragged window, a breakpoint) must not move the game on by more than this many
// steps at once: a window that falls behind plays slower rather than spiralling.
constexpr int kMaxStepsPerRender = 5;
// The user setting of the frame cap (--fps), kept when given on the command line.
constexpr const char* kFpsCapKey = "FpsCap";
// Runs without a window stop after this many frames unless --frames says otherwise.
constexpr int kUnwatchedFrames = 600;
// The bot's budget per level to win, before the session counts as stuck.
constexpr int kAutoplayFramesPerLevel = 30000;
static_assert(std::int64_t{kAutoplayFramesPerLevel} * CommandLine::kMaxLevels <= INT_MAX,
              "the bot's whole budget must fit the frame counter");

// --dev, or QUORVEL_DEV=1.
bool DeveloperTools(const CommandLine& options) {
  const char* env = std::getenv("QUORVEL_DEV");
  return options.dev || (env && std::string_view(env) == "1");
}

EngineOptions MakeEngineOptions(const CommandLine& options, const char* argv0) {
  return {.assetsDir = FindAssetsDir(options.assetsDir, argv0),
          .screenWidth = options.width,
          .screenHeight = options.height,
          .developerTools = DeveloperTools(options)};
}

Test::AutoplayWay ParseWay(const std::string& text) {
  if (text == "fly") return Test::AutoplayWay::Fly;
  if (text == "swim") return Test::AutoplayWay::Swim;
  return Test::AutoplayWay::Random;
}

bool WindowShown(Enum::WinEnum id) {
  auto& windows = Manager::UIManager::Instance().UIMap;
  const auto it = windows.find(id);
  return it != windows.end() && it->second && it->second->gameObject() &&
         it->second->gameObject()->activeInHierarchy();
}

// The developer tools of one session, around the engine's frames.
class Session {
 public:
  Session(const CommandLine& options, std::uint64_t seed,
          std::optional<Test::InputRecording> replay, const RunGameHooks& hooks)
      : options_(options), seed_(seed), replay_(std::move(replay)), hooks_(hooks) {}

  ~Session() { StopObserving(); }

  // The back ends to start the engine on: `set`, with the replay or the bot in place of its
  // input, wrapped for --record.
  // Whether the person at the window plays (no bot, no replay in their place).
  bool TakesWindowInput() const { return !replay_ && options_.autoplay.empty(); }

  EngineBackends WithInput(EngineBackends set, const fs::path& assetsDir) {
    std::unique_ptr<InputSource> source = std::move(set.input);
    if (replay_) {
      auto scripted = std::make_unique<ScriptedInput>();
      for (const InputState& frame : replay_->frames) scripted->QueueFrame(frame);
      replaySource_ = scripted.get();
      source = std::move(scripted);
    } else if (!options_.autoplay.empty()) {
      auto bot = std::make_unique<Test::Autoplay>(Test::AutoplayOptions{
          .way = ParseWay(options_.autoplay),
          .hold = options_.hold,
          .levels = options_.levels,
          .seed = seed_,
          .runsAgainstTheWay = hooks_.autoplayRunsAgainstTheWay,
          .style = Test::ParseStyle(options_.style.empty() ? "plain" : options_.style)
                       .value_or(Test::AutoplayStyle::Plain)});
      bot_ = bot.get();
      source = std::move(bot);
    }
    if (!options_.recordFile.empty()) {
      auto recorder = std::make_unique<Test::InputRecorder>(
          options_.recordFile,
          Test::InputRecordingHeader{.seed = seed_,
                                     .screenWidth = options_.width,
                                     .screenHeight = options_.height,
                                     .assetVersion = Test::AssetVersion(assetsDir)});
      recorder_ = recorder.get();
      source = std::make_unique<Test::RecordingInput>(std::move(source), std::move(recorder));
    }
    set.input = std::move(source);
    return set;
  }

  // Before the scene loads: trace, summary and session checks.
  void Install(Engine& engine) {
    if (!options_.traceFile.empty())
      trace_ = std::make_unique<Test::MessageTrace>(
          options_.traceFile, [&engine] { return engine.clock().frameCount(); });
    if (bot_ && hooks_.checkSession) checker_ = std::make_unique<Test::SessionChecker>();
    summary_ = std::make_unique<Test::RunSummary>([bot = bot_](const Test::LevelSummary& run) {
      Log::Info(Test::LevelLogLine(run));
      if (bot)
        Log::Print(fmt::format("autoplay: {}; resident memory {} kB; cpu time {} ms",
                               Test::DescribeSummary(run), Test::ResidentKilobytes(),
                               Test::CpuMilliseconds()));
    });
    if (trace_ || summary_ || checker_)
      observer_ = Message::MessageManager::Instance().AddObserver([this](const Message::Msg& msg) {
        if (trace_) trace_->Write(msg);
        if (summary_) summary_->Observe(msg);
        if (checker_) checker_->Observe(msg);
      });
  }

  // The frame budget: --frames, else what the tool in use needs, else `unwatched` (0: none).
  int FrameBudget(int unwatched) const {
    if (options_.frames > 0) return options_.frames;
    if (replay_) return static_cast<int>(replay_->frames.size());
    if (bot_)
      return static_cast<int>(std::min<std::int64_t>(
          std::int64_t{kAutoplayFramesPerLevel} * std::max(options_.levels, 1), INT_MAX));
    return unwatched;
  }

  // After each frame; false when the session is over.
  bool AfterFrame(Engine& engine) {
    if (summary_) summary_->EndFrame();
    if (checker_) checker_->AfterFrame(engine.clock().frameCount());
    if (bot_) SaveResultShot(engine);
    if (hooks_.afterFrame) hooks_.afterFrame(engine);
    if (bot_ && bot_->finished()) return false;
    if (replaySource_ && replaySource_->queuedFrames() == 0) return false;
    return true;
  }

  int Finish(int stepped) {
    // A quit signal ends the session as a closed window does; the bot was stopped, not beaten.
    const int signal = QuitSignal();
    if (signal) Log::Info(fmt::format("quit on {} after {} frames", SignalName(signal), stepped));
    if (recorder_) recorder_->Finish();
    if (trace_) trace_->Flush();
    StopObserving();
    // The recording or the trace was what the session was run for: a lost one fails it.
    int status = (recorder_ && recorder_->failed()) || (trace_ && trace_->failed()) ? 1 : 0;
    if (replay_)
      Log::Info(fmt::format("replayed {} of {} recorded frames", stepped, replay_->frames.size()));
    if (!bot_) return status;
    const int won = bot_->levelsWon();
    Log::Print(fmt::format("autoplay: won {} of {} levels in {} frames; stored level {}, coins {}",
                           won, options_.levels, stepped, Test::StoredLevel(),
                           Test::StoredCoins()));
    if (won < options_.levels && !signal) {
      Log::Error(fmt::format("autoplay: the bot did not win {} levels within {} frames",
                             options_.levels, stepped));
      status = 1;
    }
    if (checker_ && !checker_->violations().empty()) {
      Log::Error(fmt::format("autoplay: {} session check(s) failed (the lines above)",
                             checker_->violations().size()));
      status = 1;
    }
    return status;
  }

 private:
  void StopObserving() {
    if (observer_) Message::MessageManager::Instance().RemoveObserver(observer_);
    observer_ = 0;
  }

  // One picture per result window, where the renderer draws pixels.
  void SaveResultShot(Engine& engine) {
    const bool shown = WindowShown(Enum::WinEnum::Success) || WindowShown(Enum::WinEnum::Fail);
    const bool fresh = shown && !resultShown_;
    resultShown_ = shown;
    if (!fresh) return;
    auto* renderer = engine.Find<RenderSystem>();
    if (!renderer || !renderer->drawsPixels()) return;
    FrameImage image;
    if (!renderer->CaptureFrame(image)) return;
    ++shots_;
    const fs::path file = KeyValueStore::Shared().file().parent_path() / "screenshots" /
                          fmt::format("shot-{:02}-level-{}-{}.png", shots_, Test::StoredLevel(),
                                      WindowShown(Enum::WinEnum::Success) ? "success" : "fail");
    try {
      WritePng(image, file);
      Log::Print("autoplay: screenshot saved to " + file.string());
    } catch (const std::exception& e) {
      Log::Warning(e.what());
    }
  }

  const CommandLine& options_;
  std::uint64_t seed_;
  std::optional<Test::InputRecording> replay_;
  const RunGameHooks& hooks_;
  Test::Autoplay* bot_ = nullptr;  // owned by the engine's Input
  ScriptedInput* replaySource_ = nullptr;
  Test::InputRecorder* recorder_ = nullptr;
  std::unique_ptr<Test::MessageTrace> trace_;
  std::unique_ptr<Test::RunSummary> summary_;
  std::unique_ptr<Test::SessionChecker> checker_;
  int observer_ = 0;  // the bus observer's id; 0: none
  bool resultShown_ = false;
  int shots_ = 0;
};

int RunHeadless(const CommandLine& options, const char* argv0, Session& session) {
  const EngineOptions engineOptions = MakeEngineOptions(options, argv0);
  Engine engine(engineOptions, session.WithInput(HeadlessBackends(), engineOptions.assetsDir));
  session.Install(engine);
  engine.LoadScene("Scenes/Main");
  const int frames = session.FrameBudget(kUnwatchedFrames);
  int stepped = 0;
  while (stepped < frames && !engine.quitRequested() && !QuitSignal()) {
    engine.StepFixed();
    ++stepped;
    if (!session.AfterFrame(engine)) break;
  }
  Log::Info(fmt::format("stepped {} frames headless ({} objects in the scene)", stepped,
                        engine.scene().objectCount()));
  return session.Finish(stepped);
}

// How evenly the window's frames were drawn.
class FramePacing {
 public:
  void Drawn(std::chrono::steady_clock::time_point now) {
    if (frames_++ > 0) {
      const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
      sum_ += ms;
      squares_ += ms * ms;
      longest_ = std::max(longest_, ms);
    }
    last_ = now;
  }
  std::string Describe(double seconds) const {
    if (frames_ < 2) return fmt::format("{} frames drawn", frames_);
    const double n = static_cast<double>(frames_ - 1);
    const double mean = sum_ / n;
    const double spread = std::sqrt(std::max(squares_ / n - mean * mean, 0.0));
    return fmt::format(
        "{} frames drawn, {:.1f} a second, {:.2f} ms apart ± {:.2f} ms (longest "
        "{:.1f} ms)",
        frames_, seconds > 0 ? frames_ / seconds : 0.0, mean, spread, longest_);
  }

 private:
  std::chrono::steady_clock::time_point last_;
  int frames_ = 0;
  double sum_ = 0, squares_ = 0, longest_ = 0;
};

// From an input event's time stamp to the step that took it.
std::string DescribeLatency(const EventLatency& latency) {
  if (latency.count() == 0) return "; no input events";
  return fmt::format("; input latency median {} ms, max {} ms over {} events", latency.medianMs(),
                     latency.maxMs(), latency.count());
}

int RunRendered(const CommandLine& options, const char* argv0, Window& window, Session& session) {
  const EngineOptions engineOptions = MakeEngineOptions(options, argv0);
  EngineBackends backends = WindowBackends(window);
  // The window's own input survives WithInput only when nobody plays in the person's place.
  auto* windowInput = dynamic_cast<WindowEventInput*>(backends.input.get());
  SdlInput* eventInput =
      windowInput && session.TakesWindowInput() ? &windowInput->events() : nullptr;
  Engine engine(engineOptions, session.WithInput(std::move(backends), engineOptions.assetsDir));
  session.Install(engine);
  engine.LoadScene("Scenes/Main");
  // Offscreen nobody watches in real time: step the fixed frame, as fast as it renders.
  const int frames = session.FrameBudget(window.offscreen() ? kUnwatchedFrames : 0);
  const double step = engine.options().fixedStep;
  int stepped = 0;
  bool over = false;
  double owed = 0;  // real time not yet stepped, in seconds
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  FramePacing pacing;
  RenderSystem& renderer = engine.Get<RenderSystem>();
  // A window draws between steps; offscreen frames (and their pictures) are the steps.
  if (!window.offscreen()) renderer.KeepStepPoses(true);
  while (!over && !engine.quitRequested() && !window.quitRequested() && !QuitSignal() &&
         (frames == 0 || stepped < frames)) {
    window.PollEvents();
    if (window.offscreen()) {
      engine.StepFixed();
      ++stepped;
      over = !session.AfterFrame(engine);
      continue;
    }
    // Whatever the display's rate, the game moves on in whole steps of the fixed length.
    const auto now = std::chrono::steady_clock::now();
    owed = std::min(owed + std::chrono::duration<double>(now - last).count(),
                    kMaxStepsPerRender * step);
    last = now;
    for (; owed >= step && !over && (frames == 0 || stepped < frames); owed -= step) {
      engine.SimulateFixed();
      ++stepped;
      over = !session.AfterFrame(engine) || engine.quitRequested() || QuitSignal();
    }
    renderer.SetStepAlpha(static_cast<float>(owed / step));
    engine.RenderFrame();
    // What came while the scene loaded and the first frame was drawn (shaders, textures) says
    // nothing of how play answers.
    if (eventInput && stepped == 0) eventInput->MeasureLatencyFromNow();
    pacing.Drawn(std::chrono::steady_clock::now());
  }
  if (window.offscreen()) {
    Log::Info(fmt::format("ran {} frames offscreen", stepped));
  } else {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Log::Info(fmt::format("ran {} frames in the window: {:.1f} steps a second; {}{}", stepped,
                          seconds > 0 ? stepped / seconds : 0.0, pacing.Describe(seconds),
                          eventInput ? DescribeLatency(eventInput->latency()) : ""));
  }
  return session.Finish(stepped);
}

// The frame cap: --fps, kept for the next launches, else the one kept.
int FpsCap(const CommandLine& options) {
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
std::string IconFile(const CommandLine& options, const char* argv0) {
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

int Run(CommandLine options, const char* argv0, const RunGameHooks& hooks) {
  Log::Configure({.filePath = options.logFile});
  if (!std::isfinite(options.hold))
    throw std::runtime_error("--hold: expected a share of the flight from 0 to 1");
  if (!options.style.empty() && !Test::ParseStyle(options.style))
    throw std::runtime_error("--style: no autoplay style is named '" + options.style + "'");
  // The sounds are synthesised while the window, the renderer and the scene come up; a run
  // that plays none (headless, or offscreen with nothing to play through) names them only.
  if (options.headless || !Platform::WindowBackendsPlaySound(options.offscreen))
    Behaviour::GameSounds::PrepareSilent();
  else
    Behaviour::GameSounds::Prepare();

  std::optional<Test::InputRecording> replay;
  if (!options.replayFile.empty()) {
    replay = Test::ReadInputRecording(options.replayFile);
    const Test::InputRecordingHeader& header = replay->header;
    if (options.seed && *options.seed != header.seed)
      Log::Warning(fmt::format("--replay: the recording's seed {} replaces --seed {}", header.seed,
                               *options.seed));
    options.seed = header.seed;
    options.width = header.screenWidth;
    options.height = header.screenHeight;
    const std::string assets = Test::AssetVersion(FindAssetsDir(options.assetsDir, argv0));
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

  Session session(options, options.seed.value_or(0), std::move(replay), hooks);
  if (options.headless) return RunHeadless(options, argv0, session);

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
    return RunHeadless(options, argv0, session);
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
  const int status = RunRendered(options, argv0, *window, session);
  if (!window->offscreen()) KeepWindowPlacement(*window);
  return status;
}

}  // namespace

int RunGame(const CommandLine& options, const char* argv0, const RunGameHooks& hooks) {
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
