#include "app/run_loops.h"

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
#include <string_view>

#include "core/message/message_manager.h"
#include "devtools/asset_version.h"
#include "devtools/autoplay.h"
#include "devtools/input_recording.h"
#include "devtools/message_trace.h"
#include "devtools/resident_memory.h"
#include "devtools/run_summary.h"
#include "devtools/session_checker.h"
#include "devtools/shot_session.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/render/frame_image.h"
#include "platform/render/render_system.h"
#include "platform/shell/backend_sets.h"
#include "platform/shell/quit_signals.h"
#include "platform/store/key_value_store.h"
#include "ui/ui_component.h"
#include "ui/ui_manager.h"

namespace Quorvel {
namespace {

using namespace Platform;
namespace fs = std::filesystem;

// A stall (a dragged window, a breakpoint) must not move the game on by more than this many
// steps at once: a window that falls behind plays slower rather than spiralling.
constexpr int kMaxStepsPerRender = 5;
// Runs without a window stop after this many frames unless --frames says otherwise.
constexpr int kUnwatchedFrames = 600;
// The bot's budget per level to win, before the session counts as stuck.
constexpr int kAutoplayFramesPerLevel = 30000;
static_assert(std::int64_t{kAutoplayFramesPerLevel} * ProgramOptions::kMaxLevels <= INT_MAX,
              "the bot's whole budget must fit the frame counter");

// --dev, or QUORVEL_DEV=1.
bool DeveloperTools(const ProgramOptions& options) {
  const char* env = std::getenv("QUORVEL_DEV");
  return options.dev || (env && std::string_view(env) == "1");
}

EngineOptions MakeEngineOptions(const ProgramOptions& options, const char* argv0) {
  return {.assetsDir = FindAssetsDir(options.assetsDir, argv0),
          .screenWidth = options.width,
          .screenHeight = options.height,
          .developerTools = DeveloperTools(options)};
}

Devtools::AutoplayWay ParseWay(const std::string& text) {
  if (text == "fly") return Devtools::AutoplayWay::Fly;
  if (text == "swim") return Devtools::AutoplayWay::Swim;
  return Devtools::AutoplayWay::Random;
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
  Session(const ProgramOptions& options, std::uint64_t seed,
          std::optional<Devtools::InputRecording> replay, const RunGameHooks& hooks)
      : options_(options), seed_(seed), replay_(std::move(replay)), hooks_(hooks) {
    if (!options_.momentsFile.empty())
      planner_ = std::make_unique<Devtools::MomentPlanner>(
          Devtools::ReadMoments(options_.momentsFile), options_.momentsOutFile);
    if (!options_.shotsAtFile.empty()) {
      const fs::path plan = options_.shotsAtFile;
      shotTaker_ =
          std::make_unique<Devtools::ShotTaker>(Devtools::ReadPlan(plan), plan.parent_path());
    }
  }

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
      auto bot = std::make_unique<Devtools::Autoplay>(Devtools::AutoplayOptions{
          .way = ParseWay(options_.autoplay),
          .hold = options_.hold,
          .levels = options_.levels,
          .seed = seed_,
          .runsAgainstTheWay = hooks_.autoplayRunsAgainstTheWay,
          .style = Devtools::ParseStyle(options_.style.empty() ? "plain" : options_.style)
                       .value_or(Devtools::AutoplayStyle::Plain),
          .firstLook = options_.firstLook});
      bot_ = bot.get();
      source = std::move(bot);
    }
    if (!options_.recordFile.empty()) {
      auto recorder = std::make_unique<Devtools::InputRecorder>(
          options_.recordFile,
          Devtools::InputRecordingHeader{.seed = seed_,
                                         .screenWidth = options_.width,
                                         .screenHeight = options_.height,
                                         .assetVersion = Devtools::AssetVersion(assetsDir)});
      recorder_ = recorder.get();
      source = std::make_unique<Devtools::RecordingInput>(std::move(source), std::move(recorder));
    }
    if (shotTaker_) source = shotTaker_->WrapInput(std::move(source));
    set.input = std::move(source);
    return set;
  }

  // Before the scene loads: trace, summary and session checks.
  void Install(Engine& engine) {
    if (!options_.traceFile.empty())
      trace_ = std::make_unique<Devtools::MessageTrace>(
          options_.traceFile, [&engine] { return engine.clock().frameCount(); });
    if (bot_ && hooks_.checkSession) checker_ = std::make_unique<Devtools::SessionChecker>();
    summary_ =
        std::make_unique<Devtools::RunSummary>([bot = bot_](const Devtools::LevelSummary& run) {
          Log::Info(Devtools::LevelLogLine(run));
          if (bot)
            Log::Print(fmt::format("autoplay: {}; resident memory {} kB; cpu time {} ms",
                                   Devtools::DescribeSummary(run), Devtools::ResidentKilobytes(),
                                   Devtools::CpuMilliseconds()));
        });
    if (trace_ || summary_ || checker_ || planner_ || shotTaker_)
      observer_ = Message::MessageManager::Instance().AddObserver([this](const Message::Msg& msg) {
        if (trace_) trace_->Write(msg);
        if (summary_) summary_->Observe(msg);
        if (checker_) checker_->Observe(msg);
        if (planner_) planner_->Observe(msg);
        if (shotTaker_) shotTaker_->Observe(msg);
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
    if (bot_ && !shotTaker_) SaveResultShot(engine);
    if (hooks_.afterFrame) hooks_.afterFrame(engine);
    // The sheet's sessions end once their moments are known or their shots taken.
    if (planner_) {
      planner_->AfterFrame(engine.clock().frameCount());
      if (planner_->done()) return EndForShots();
    }
    if (shotTaker_) {
      shotTaker_->AfterFrame(engine.clock().frameCount(), engine.Find<RenderSystem>(),
                             engine.paused());
      if (shotTaker_->done()) return EndForShots();
    }
    if (bot_ && bot_->finished()) return false;
    if (replaySource_ && replaySource_->queuedFrames() == 0) return false;
    return true;
  }

  // Whether the frame `frame` (the next one stepped) must be drawn.
  bool Draws(std::uint64_t frame) const { return !shotTaker_ || shotTaker_->Draws(frame); }

  int Finish(int stepped) {
    // A quit signal ends the session as a closed window does; the bot was stopped, not beaten.
    const int signal = QuitSignal();
    if (signal) Log::Info(fmt::format("quit on {} after {} frames", SignalName(signal), stepped));
    if (recorder_) recorder_->Finish();
    if (trace_) trace_->Flush();
    StopObserving();
    // The recording or the trace was what the session was run for: a lost one fails it.
    int status = (recorder_ && recorder_->failed()) || (trace_ && trace_->failed()) ? 1 : 0;
    if (planner_ && !planner_->Finish(static_cast<std::uint64_t>(stepped))) status = 1;
    if (shotTaker_ && !shotTaker_->Finish()) status = 1;
    if (replay_)
      Log::Info(fmt::format("replayed {} of {} recorded frames", stepped, replay_->frames.size()));
    if (!bot_) return status;
    const int won = bot_->levelsWon();
    Log::Print(fmt::format("autoplay: won {} of {} levels in {} frames; stored level {}, coins {}",
                           won, options_.levels, stepped, Devtools::StoredLevel(),
                           Devtools::StoredCoins()));
    if (won < options_.levels && !signal && !endedForShots_) {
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
  bool EndForShots() {
    endedForShots_ = true;
    return false;
  }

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
                          fmt::format("shot-{:02}-level-{}-{}.png", shots_, Devtools::StoredLevel(),
                                      WindowShown(Enum::WinEnum::Success) ? "success" : "fail");
    try {
      WritePng(image, file);
      Log::Print("autoplay: screenshot saved to " + file.string());
    } catch (const std::exception& e) {
      Log::Warning(e.what());
    }
  }

  const ProgramOptions& options_;
  std::uint64_t seed_;
  std::optional<Devtools::InputRecording> replay_;
  const RunGameHooks& hooks_;
  Devtools::Autoplay* bot_ = nullptr;  // owned by the engine's Input
  ScriptedInput* replaySource_ = nullptr;
  Devtools::InputRecorder* recorder_ = nullptr;
  std::unique_ptr<Devtools::MessageTrace> trace_;
  std::unique_ptr<Devtools::RunSummary> summary_;
  std::unique_ptr<Devtools::SessionChecker> checker_;
  std::unique_ptr<Devtools::MomentPlanner> planner_;
  std::unique_ptr<Devtools::ShotTaker> shotTaker_;
  bool endedForShots_ = false;  // the bot was stopped, not beaten
  int observer_ = 0;            // the bus observer's id; 0: none
  bool resultShown_ = false;
  int shots_ = 0;
};

int RunHeadlessSession(const ProgramOptions& options, const char* argv0, Session& session) {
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

// The options of a run in `window`, at the size the game is drawn at rather than the one asked
// for: what reads the screen once at creation (the slide's pixels to world units) must agree
// with the pointer's pixels (a browser's canvas at two device pixels a CSS pixel, a window that
// fit the desktop), and a recording must replay at it.
ProgramOptions AtGameArea(const ProgramOptions& asked, const Window& window) {
  ProgramOptions options = asked;
  const PixelRect area = window.gameArea();
  options.width = std::max(area.width, 1);
  options.height = std::max(area.height, 1);
  return options;
}

}  // namespace

// The rendered loop, a pass at a time.
struct RenderedRun::State {
  State(RunSetup& setup, Window& shown)
      : options(AtGameArea(setup.options, shown)),
        window(shown),
        session(options, setup.seed, std::move(setup.replay), setup.hooks) {}

  const ProgramOptions options;
  Window& window;
  Session session;
  std::unique_ptr<Engine> engine;
  SdlInput* eventInput = nullptr;
  int frames = 0;
  double step = 0;
  int stepped = 0;
  bool over = false;
  double owed = 0;  // real time not yet stepped, in seconds
  std::chrono::steady_clock::time_point start, last;
  FramePacing pacing;
  RenderSystem* renderer = nullptr;
};

RenderedRun::RenderedRun(RunSetup& setup, Window& window)
    : state_(std::make_unique<State>(setup, window)) {
  State& s = *state_;
  const EngineOptions engineOptions = MakeEngineOptions(s.options, setup.argv0);
  EngineBackends backends = WindowBackends(window);
  // The window's own input survives WithInput only when nobody plays in the person's place.
  auto* windowInput = dynamic_cast<WindowEventInput*>(backends.input.get());
  s.eventInput = windowInput && s.session.TakesWindowInput() ? &windowInput->events() : nullptr;
  s.engine = std::make_unique<Engine>(
      engineOptions, s.session.WithInput(std::move(backends), engineOptions.assetsDir));
  Engine& engine = *s.engine;
  s.session.Install(engine);
  engine.LoadScene("Scenes/Main");
  // Offscreen nobody watches in real time: step the fixed frame, as fast as it renders.
  s.frames = s.session.FrameBudget(window.offscreen() ? kUnwatchedFrames : 0);
  s.step = engine.options().fixedStep;
  s.start = std::chrono::steady_clock::now();
  s.last = s.start;
  s.renderer = &engine.Get<RenderSystem>();
  // A window draws between steps; offscreen frames (and their pictures) are the steps.
  if (!window.offscreen()) s.renderer->KeepStepPoses(true);
}

RenderedRun::~RenderedRun() = default;

bool RenderedRun::Frame() {
  State& s = *state_;
  Engine& engine = *s.engine;
  Window& window = s.window;
  if (s.over || engine.quitRequested() || window.quitRequested() || QuitSignal() ||
      (s.frames != 0 && s.stepped >= s.frames))
    return false;
  window.PollEvents();
  if (window.offscreen()) {
    // A session that only wants some frames' pictures draws those alone.
    if (s.session.Draws(engine.clock().frameCount() + 1))
      engine.StepFixed();
    else
      engine.SimulateFixed();
    ++s.stepped;
    s.over = !s.session.AfterFrame(engine);
    return true;
  }
  // Whatever the display's rate, the game moves on in whole steps of the fixed length.
  const auto now = std::chrono::steady_clock::now();
  s.owed = std::min(s.owed + std::chrono::duration<double>(now - s.last).count(),
                    kMaxStepsPerRender * s.step);
  s.last = now;
  for (; s.owed >= s.step && !s.over && (s.frames == 0 || s.stepped < s.frames); s.owed -= s.step) {
    engine.SimulateFixed();
    ++s.stepped;
    s.over = !s.session.AfterFrame(engine) || engine.quitRequested() || QuitSignal();
  }
  s.renderer->SetStepAlpha(static_cast<float>(s.owed / s.step));
  engine.RenderFrame();
  // What came while the scene loaded and the first frame was drawn (shaders, textures) says
  // nothing of how play answers.
  if (s.eventInput && s.stepped == 0) s.eventInput->MeasureLatencyFromNow();
  s.pacing.Drawn(std::chrono::steady_clock::now());
  return true;
}

int RenderedRun::Finish() {
  State& s = *state_;
  if (s.window.offscreen()) {
    Log::Info(fmt::format("ran {} frames offscreen", s.stepped));
  } else {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
    Log::Info(fmt::format("ran {} frames in the window: {:.1f} steps a second; {}{}", s.stepped,
                          seconds > 0 ? s.stepped / seconds : 0.0, s.pacing.Describe(seconds),
                          s.eventInput ? DescribeLatency(s.eventInput->latency()) : ""));
  }
  return s.session.Finish(s.stepped);
}

int RunHeadless(RunSetup& setup) {
  Session session(setup.options, setup.seed, std::move(setup.replay), setup.hooks);
  return RunHeadlessSession(setup.options, setup.argv0, session);
}

int RunRendered(RunSetup& setup, Window& window) {
  int status = 0;
  {
    RenderedRun run(setup, window);
    while (run.Frame()) {
    }
    status = run.Finish();
  }
  return status;
}

}  // namespace Quorvel
