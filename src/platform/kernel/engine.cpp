/*
 * Starts and stops the world and its systems, and drives the phases of a frame. The constructor
 * builds the registered systems and lists each under its phases, and RunPhase walks those lists.
 * Simulate runs everything up to Animation; Step and SimulateFixed then carry out pending
 * destruction, Step drawing the frame in between.
 */
#include "platform/kernel/engine.h"

#include <algorithm>

#include "platform/assets/asset_store.h"
#include "platform/kernel/system_registry.h"

namespace Quorvel::Platform {
namespace {
Engine* gCurrent = nullptr;
}

Engine::Engine(EngineOptions options, EngineBackends&& backends)
    : options_(std::move(options)),
      assets_(std::make_unique<AssetStore>(options_.assetsDir)),
      scene_(std::make_unique<Scene>(true)),
      previous_(gCurrent) {
  scene_->MakeActive();
  // Set before the systems are made, so their constructors can already reach this engine through
  // Current().
  gCurrent = this;
  if (!options_.registeredSystems) return;
  std::vector<SystemRegistration> registered = SystemRegistry::All();
  // The sort is stable, so systems with the same order number start in the order the registry
  // lists them.
  std::stable_sort(registered.begin(), registered.end(),
                   [](const auto& a, const auto& b) { return a.order < b.order; });
  try {
    for (const SystemRegistration& r : registered)
      AddSystemErased(*r.type, r.make(*this, backends), r.phases);
  } catch (...) {
    // No destructor runs for an engine that failed to start: undo what it did.
    ShutDown();
    throw;
  }
}

Engine::~Engine() { ShutDown(); }

void Engine::ShutDown() {
  scene_.reset();
  assets_.reset();
  // These lists hold bare pointers into systems_, so they are emptied before the systems are
  // destroyed.
  for (auto& systems : phaseOrder_) systems.clear();
  while (!systems_.empty()) systems_.pop_back();  // last made, first gone
  gCurrent = previous_;
}

Engine& Engine::Current() {
  if (!gCurrent) throw std::logic_error("no engine is running");
  return *gCurrent;
}

Engine* Engine::CurrentOrNull() { return gCurrent; }

void Engine::AddSystemErased(const std::type_info& type, std::unique_ptr<EngineSystem> system,
                             const std::vector<FramePhase>& phases) {
  // The pointers are taken before the move below, which leaves `system` null.
  for (FramePhase phase : phases)
    phaseOrder_[static_cast<std::size_t>(phase)].push_back(system.get());
  systems_.push_back({&type, std::move(system)});
}

void Engine::RunPhase(FramePhase phase) {
  for (EngineSystem* system : phaseOrder_[static_cast<std::size_t>(phase)]) system->Step(phase);
}

bool Engine::Simulate(float unscaledSeconds) {
  clock_.BeginFrame(unscaledSeconds);
  RunPhase(FramePhase::Input);
  // Decided after input, so the key that pauses or resumes acts on this very frame.
  if (paused_) {
    // BeginFrame has already added this frame to scaled time, because the pause is known only
    // after input; PauseFrame takes it back.
    clock_.PauseFrame();
    return false;
  }
  scene_->RunStartSteps();
  RunPhase(FramePhase::Physics);
  scene_->RunUpdateSteps();
  tasks_.Advance();
  RunPhase(FramePhase::Animation);
  return true;
}

void Engine::Step(float unscaledSeconds) {
  const bool ran = Simulate(unscaledSeconds);
  RenderFrame();
  // A paused frame skips this, so pending destruction waits for the next frame that runs.
  if (ran) scene_->FlushDestroyed(clock_.deltaTime());
}

void Engine::SimulateFixed() {
  if (Simulate(options_.fixedStep)) scene_->FlushDestroyed(clock_.deltaTime());
}

void Engine::RenderFrame() {
  RunPhase(FramePhase::Render);
  RunPhase(FramePhase::EndOfFrame);
}

void Engine::LoadScene(std::string_view assetPath) {
  scene_->UnloadAll();
  assets_->LoadScene(assetPath, *scene_);
}

}  // namespace Quorvel::Platform
