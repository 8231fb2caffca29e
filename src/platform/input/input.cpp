/*
 * Turns each sampled state into steering, a slide and the device last used. Step keeps the old
 * state, samples a new one and then derives the rest from the pair. UpdateSlide must run after
 * sampling because it reads now_, and the header's down and up queries compare the same two
 * states.
 */
#include "platform/input/input.h"

#include <algorithm>

#include "platform/backends/engine_backends.h"
#include "platform/input/scripted_input.h"
#include "platform/kernel/screen.h"
#include "platform/kernel/system_registry.h"

namespace Quorvel::Platform {

Input::Input(Engine& engine, EngineBackends& backends)
    : engine_(engine), source_(TakeBackend(backends.input, "input")) {}
Input::~Input() = default;

void Input::Step(FramePhase) {
  // This copy must come before Sample, which edits now_ in place; made afterwards, both states
  // would match and no key would ever read as down.
  before_ = now_;
  source_->Sample(now_);
  UpdateSlide();
  UpdateLastDevice();
}

float Input::Steer(const InputState& s) const {
  const bool letters = letterReservations_ == 0;
  const bool left =
      s.key(KeyCode::Left) || s.key(KeyCode::PadLeft) || (letters && s.key(KeyCode::A));
  const bool right =
      s.key(KeyCode::Right) || s.key(KeyCode::PadRight) || (letters && s.key(KeyCode::D));
  // Left and right together cancel to 0. Right with the stick at 0.5 sums to 1.5 and is clamped to
  // 1.
  return std::clamp(static_cast<float>(right) - static_cast<float>(left) + s.stick, -1.0f, 1.0f);
}

void Input::UpdateSlide() {
  steer_ = Steer(now_);
  const SlideSource source = now_.pointerHeld ? SlideSource::Pointer
                             : steer_ != 0    ? SlideSource::Finger
                                              : SlideSource::None;
  // A change of source is a new press, so no slide jumps from the pointer to the finger.
  slideDown_ = source != SlideSource::None && source != slideSource_;
  // The finger's first frame only presses; sliding starts one frame later. At full steering, a
  // width of 1080 and a 1/60 s frame it moves 1.2 * 1080 / 60 = 21.6 pixels.
  if (source == SlideSource::Finger && !slideDown_) {
    const Screen* screen = engine_.Find<Screen>();
    const float width = screen ? static_cast<float>(screen->width()) : 0.0f;
    fingerX_ += steer_ * kFingerScreensPerSecond * width * engine_.clock().deltaTime();
  }
  slideSource_ = source;
  slideX_ = source == SlideSource::Pointer ? now_.pointerPosition.x : fingerX_;
}

void Input::UpdateLastDevice() {
  // Later checks overwrite earlier ones, so a key that goes down beats a pointer change in the
  // same frame.
  if (now_.pointerHeld != before_.pointerHeld) lastDevice_ = InputDevice::Pointer;
  if (now_.stick != 0 && before_.stick == 0) lastDevice_ = InputDevice::Gamepad;
  constexpr auto kPadFirst = static_cast<std::size_t>(kFirstPadKey);
  for (std::size_t i = 0; i < static_cast<std::size_t>(KeyCode::kCount); ++i)
    if (now_.keys.test(i) && !before_.keys.test(i))
      lastDevice_ = i < kPadFirst ? InputDevice::Keyboard : InputDevice::Gamepad;
}

void Input::SetSource(std::unique_ptr<InputSource> source) {
  if (!source) throw std::invalid_argument("Input::SetSource: no source given");
  source_ = std::move(source);
}

ScriptedInput* Input::scripted() const { return dynamic_cast<ScriptedInput*>(source_.get()); }

QUORVEL_ENGINE_SYSTEM(Input, 100, FramePhase::Input);

}  // namespace Quorvel::Platform
