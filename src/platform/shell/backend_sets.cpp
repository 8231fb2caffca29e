/*
 * Assembles the back ends an engine runs on, either without any device or around a given window,
 * and turns that window's events into an input source. In the window set, sound and input depend
 * on whether the window is offscreen, and haptics on the platform built for.
 */
#include "platform/shell/backend_sets.h"

#include <SDL2/SDL.h>

#include <exception>
#include <string>

#include "platform/audio/sdl_audio_backend.h"
#include "platform/haptics/recording_haptics.h"
#include "platform/haptics/sdl_rumble_haptics.h"
#include "platform/input/scripted_input.h"
#include "platform/input/sdl_input.h"
#include "platform/log/log.h"
#include "platform/physics/bullet_physics.h"
#include "platform/render/gl/gl_render_backend.h"
#include "platform/shell/window.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_haptics.h"
#endif

namespace Quorvel::Platform {
namespace {

// A sound device that fails to open shows up as an exception from the constructor. It costs one
// warning and the sound, not the launch, and the caller gets a back end either way.
std::unique_ptr<AudioBackend> SoundCardOrSilence() {
  try {
    return std::make_unique<SdlAudioBackend>();
  } catch (const std::exception& e) {
    Log::Warning(std::string(e.what()) + "; playing without sound");
  }
  return std::make_unique<RecordingAudioBackend>();
}

}  // namespace

EngineBackends HeadlessBackends() {
  EngineBackends set;
  set.render = std::make_unique<NullRenderBackend>();
  set.audio = std::make_unique<RecordingAudioBackend>();
  set.haptics = std::make_unique<RecordingHaptics>();
  set.input = std::make_unique<ScriptedInput>();
  set.physics = MakeBulletPhysics();
  return set;
}

// An open window answers true without probing, even on a machine with no sound card;
// SoundCardOrSilence then handles the failure.
bool WindowBackendsPlaySound(bool offscreen) {
  return !offscreen || SdlAudioBackend::AnyOutputPresent();
}

EngineBackends WindowBackends(Window& window) {
  EngineBackends set;
  set.window = &window;
  set.present = &window;
  set.render = std::make_unique<GlRenderBackend>(&window);
  // Offscreen nobody listens: where there is nothing to play through, do not probe for it.
  if (!WindowBackendsPlaySound(window.offscreen())) {
    Log::Info("audio: offscreen, with no sound card or sound server; playing without sound");
    set.audio = std::make_unique<RecordingAudioBackend>();
  } else {
    set.audio = SoundCardOrSilence();
  }
#ifdef __EMSCRIPTEN__
  set.haptics = std::make_unique<WebVibrateHaptics>();
#else
  set.haptics = std::make_unique<SdlRumbleHaptics>();
#endif
  set.input = window.offscreen() ? std::unique_ptr<InputSource>(std::make_unique<ScriptedInput>())
                                 : WindowInput(window);
  set.physics = MakeBulletPhysics();
  return set;
}

// The listener captures this and queues into input_, so input_ must be built first: keep listener_
// declared after it. The captured pointer is also why the class cannot be copied.
WindowEventInput::WindowEventInput(Window& window)
    : window_(window),
      input_([&window](const glm::vec2& p) { return window.PointerToScreen(p); },
             [&window](std::uint32_t) { return glm::vec2(window.windowSize()); }),
      listener_(window.AddEventListener([this](const SDL_Event& event) { input_.Queue(event); })) {}

// Runs before input_ is destroyed, so no event can reach a dead queue. The window must still exist
// here.
WindowEventInput::~WindowEventInput() { window_.RemoveEventListener(listener_); }

std::unique_ptr<InputSource> WindowInput(Window& window) {
  return std::make_unique<WindowEventInput>(window);
}

}  // namespace Quorvel::Platform
