#pragma once
// EngineBackends: the back ends an engine runs on, picked by the program and handed to the
// Engine's constructor. Each system takes its own as it starts: the renderer its render back
// end, AudioSystem the sound, Haptics the haptics, Input its source and PhysicsWorld the
// collision world; the developer UI and the pause control look at the window. A system whose
// back end is missing throws std::logic_error naming it, so no system falls back on a choice
// of its own.
//
// platform/shell/backend_sets.h makes the usual sets: the headless one and the one of a window
// (open or offscreen). A test swaps a member for a back end of its own.

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/audio/audio_backend.h"
#include "platform/haptics/haptics_backend.h"
#include "platform/input/input_state.h"
#include "platform/physics/physics_backend.h"
#include "platform/render/render_backend.h"

namespace Quorvel::Platform {

class Window;

struct EngineBackends {
  // The window frames are shown in (open or offscreen); nullptr when nothing is shown.
  Window* window = nullptr;
  // The same window as the renderer's services see it (its drawable and game area), so they
  // need not know the window itself.
  PresentTarget* present = nullptr;
  std::unique_ptr<RenderBackend> render;
  std::unique_ptr<AudioBackend> audio;
  std::unique_ptr<HapticsBackend> haptics;
  std::unique_ptr<InputSource> input;
  std::unique_ptr<PhysicsBackend> physics;
};

// Moves the back end out of `slot` for the system `system`.
template <class T>
std::unique_ptr<T> TakeBackend(std::unique_ptr<T>& slot, const char* system) {
  if (!slot)
    throw std::logic_error(std::string(system) +
                           ": the engine was given no back end for it (EngineBackends)");
  return std::move(slot);
}

}  // namespace Quorvel::Platform
