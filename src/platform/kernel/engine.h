#pragma once
// Engine: owns the world (the active scene), the asset store, the clock, the task runner
// and the engine systems, and runs one frame at a time.
//
// One frame, in this order:
//   1. Input        systems sample input
//   2. start steps  of components created since the last frame
//   3. Physics      systems step physics (trigger and collision callbacks)
//   4. update steps of all active components, in creation order
//   5. tasks        engine tasks (TaskRunner)
//   6. Animation    systems advance tweens, animators and particles by scaled time
//   7. Render       systems draw the 3D scene, then the canvas
//   8. EndOfFrame   systems finish the frame (screen capture)
//   9. pending destruction is carried out, last, so nothing of this frame sees it half-done
//
// While paused (SetPaused; looked at after the Input phase, so a key can pause or resume the
// very frame it is read in) a frame runs only Input, Render and EndOfFrame: no start or update
// steps, no physics, no tasks, no animation or tweens, and scaled time stands still, so the
// renderer keeps drawing the frozen frame and nothing of the world changes. Systems that act
// on the world in the Input phase (the canvases' clicks) check paused() themselves.
//
// Systems are the engine's services (physics world, tween manager, input, renderer...). Each
// registers for the phases it needs and is found by type with Get<T>().
//
// The back ends under the systems (renderer, sound, haptics, input source, physics) are the
// program's choice, not the engine's: it hands a set of them to the constructor
// (EngineBackends, platform/backends/engine_backends.h) and each system takes its own as it
// starts. Headless is just a set that draws nothing, plays nothing and shows no window.

#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/task_runner.h"
#include "platform/scene/scene.h"

namespace Quorvel::Platform {

class AssetStore;
class Engine;
struct EngineBackends;

enum class FramePhase { Input, Physics, Animation, Render, EndOfFrame };
inline constexpr std::size_t kFramePhaseCount = 5;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void Step(FramePhase phase) = 0;
};

struct EngineOptions {
  std::filesystem::path assetsDir;  // the asset folder, already resolved
  float fixedStep = 1.0f / 60.0f;   // frame length of StepFixed()
  int screenWidth = 1080;           // pixels
  int screenHeight = 1920;
  // Start the systems registered with QUORVEL_ENGINE_SYSTEM (see system_registry.h).
  bool registeredSystems = true;
  // The developer keys and overlay (the program's --dev); players never meet them.
  bool developerTools = false;
};

class Engine {
 public:
  // The systems move the back ends they use out of `backends`; what none takes stays there.
  Engine(EngineOptions options, EngineBackends&& backends);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine. Throws std::logic_error when none runs.
  static Engine& Current();
  static Engine* CurrentOrNull();

  Scene& scene() { return *scene_; }
  AssetStore& assets() { return *assets_; }
  Clock& clock() { return clock_; }
  TaskRunner& tasks() { return tasks_; }
  const EngineOptions& options() const { return options_; }

  // Takes ownership of a system and runs it in each of `phases`, after the systems already
  // registered for that phase.
  template <class T>
  T& AddSystem(std::unique_ptr<T> system, std::initializer_list<FramePhase> phases) {
    T& ref = *system;
    AddSystemErased(typeid(T), std::move(system), std::vector<FramePhase>(phases));
    return ref;
  }
  template <class T>
  T* Find() const {
    // Systems call this every frame. Telling type_infos apart by name means a string compare
    // per system passed over; the same type is almost always the same object, so that is
    // looked for first.
    const std::type_info& wanted = typeid(T);
    for (const auto& s : systems_)
      if (s.info == &wanted) return static_cast<T*>(s.system.get());
    for (const auto& s : systems_)
      if (*s.info == wanted) return static_cast<T*>(s.system.get());
    return nullptr;
  }
  // Throws std::logic_error naming the system when it is not there.
  template <class T>
  T& Get() const {
    if (T* s = Find<T>()) return *s;
    throw std::logic_error(std::string("engine system not running: ") + typeid(T).name());
  }

  // One frame of the given real length.
  void Step(float unscaledSeconds);
  // One frame of options().fixedStep: headless runs, tests, replays.
  void StepFixed() { Step(options_.fixedStep); }
  void StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) StepFixed();
  }
  // The same step with phases 7 and 8 left out: the windowed loop runs as many of these as
  // are due and then draws once with RenderFrame, so the game is the same at any frame rate.
  void SimulateFixed();
  // Phases 7 and 8 over the world as the last step left it.
  void RenderFrame();

  // Loads a scene file into the world (objects not kept alive are unloaded first).
  void LoadScene(std::string_view assetPath);

  // Pauses or resumes the simulation (see the frame order above).
  void SetPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

  // A frame-end request to stop the main loop (closing the window, --frames reached).
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  struct SystemEntry {
    const std::type_info* info;
    std::unique_ptr<EngineSystem> system;
  };
  void AddSystemErased(const std::type_info& type, std::unique_ptr<EngineSystem> system,
                       const std::vector<FramePhase>& phases);
  void RunPhase(FramePhase phase);
  // The world, then the systems, last made first; the engine before this one runs again.
  void ShutDown();
  // Phases 1 to 6 and, unless paused, 9; false when the frame was a paused one.
  bool Simulate(float unscaledSeconds);

  EngineOptions options_;
  Clock clock_;
  std::vector<SystemEntry> systems_;
  // Each phase's systems, in the order they registered for it.
  std::array<std::vector<EngineSystem*>, kFramePhaseCount> phaseOrder_;
  TaskRunner tasks_;
  // Declared after the systems: the world goes first, so components can still reach their
  // systems in their destruction steps.
  std::unique_ptr<AssetStore> assets_;
  std::unique_ptr<Scene> scene_;
  Engine* previous_ = nullptr;
  bool quitRequested_ = false;
  bool paused_ = false;
};

}  // namespace Quorvel::Platform
