#pragma once
// Input: keys and the primary pointer, sampled once per frame (FramePhase::Input) from one
// source. "Down" and "up" are true in the one frame in which a key or the pointer changed;
// "held" is true in every frame it is down, the frame it went down included. A source that
// reads state must see a press last a frame; the window's event source (SdlInput) keeps a
// press and release that came together apart.
//
// Keyboard and game controller steering reach the game as a virtual finger: while the pointer
// is not held, a held steering key (Left / Right, A / D unless reserved, the pad's d-pad) or
// the pad's stick presses the finger and slides it sideways at a fixed rate of screen widths
// per second (the stick at that rate times its share of travel past the dead zone). The slide
// accessors report the pointer while it is held and the finger otherwise, so whatever turns a
// swipe into movement treats both alike.
//
// The source is the engine's input back end: ScriptedInput in headless runs and tests, the
// window's SdlInput when a person plays, the autoplay bot or a replay (a ScriptedInput fed
// the recorded frames) when the program picks those. SetSource replaces it.

#include <memory>

#include "platform/input/input_state.h"
#include "platform/kernel/engine.h"

namespace Quorvel::Platform {

class ScriptedInput;

// The kind of device that gave the last input.
enum class InputDevice { Pointer, Keyboard, Gamepad };

class Input final : public EngineSystem {
 public:
  // Takes the input source of `backends` (throws std::logic_error when there is none).
  Input(Engine& engine, EngineBackends& backends);
  ~Input() override;
  void Step(FramePhase phase) override;

  // The running engine's input. Throws std::logic_error when no engine runs.
  static Input& Current() { return Engine::Current().Get<Input>(); }

  bool GetKey(KeyCode key) const { return now_.key(key); }
  bool GetKeyDown(KeyCode key) const { return now_.key(key) && !before_.key(key); }
  bool GetKeyUp(KeyCode key) const { return !now_.key(key) && before_.key(key); }

  bool GetPointer() const { return now_.pointerHeld; }
  bool GetPointerDown() const { return now_.pointerHeld && !before_.pointerHeld; }
  bool GetPointerUp() const { return !now_.pointerHeld && before_.pointerHeld; }
  // Pixels, origin at the lower left of the screen.
  const glm::vec2& pointerPosition() const { return now_.pointerPosition; }

  // The tap: Space, Return or the pad's A button (start, the finale's hold, Next, Retry).
  bool GetTap() const { return Tap(now_); }
  bool GetTapDown() const { return Tap(now_) && !Tap(before_); }
  // Esc or the pad's Start button went down.
  bool GetPauseDown() const { return Pause(now_) && !Pause(before_); }

  // The slide: the pointer while it is held, else the virtual finger.
  bool GetSlide() const { return slideSource_ != SlideSource::None; }
  bool GetSlideDown() const { return slideDown_; }
  float slideX() const { return slideX_; }
  // Keyboard and pad steering this frame, from -1 (full left) to 1 (full right): keys and the
  // d-pad steer fully, the stick in proportion to how far it is pushed.
  float steer() const { return steer_; }

  InputDevice lastDevice() const { return lastDevice_; }

  // While reserved (a developer tool that wants the letters for itself), A and D do not
  // steer. Reservations count, so every Reserve needs its Release.
  void ReserveLetterKeys() { ++letterReservations_; }
  void ReleaseLetterKeys() {
    if (letterReservations_ > 0) --letterReservations_;
  }

  // How far the virtual finger slides in a second of full steering, in screen widths.
  static constexpr float kFingerScreensPerSecond = 1.2f;

  void SetSource(std::unique_ptr<InputSource> source);
  InputSource& source() const { return *source_; }
  // The scripted source, or nullptr when another source is installed.
  ScriptedInput* scripted() const;

 private:
  enum class SlideSource { None, Pointer, Finger };
  static bool Tap(const InputState& s) {
    return s.key(KeyCode::Space) || s.key(KeyCode::Return) || s.key(KeyCode::PadA);
  }
  static bool Pause(const InputState& s) {
    return s.key(KeyCode::Escape) || s.key(KeyCode::PadStart);
  }
  float Steer(const InputState& s) const;
  void UpdateSlide();
  void UpdateLastDevice();

  Engine& engine_;
  std::unique_ptr<InputSource> source_;
  InputState before_;
  InputState now_;
  SlideSource slideSource_ = SlideSource::None;
  bool slideDown_ = false;
  float slideX_ = 0;
  float fingerX_ = 0;
  float steer_ = 0;
  int letterReservations_ = 0;
  InputDevice lastDevice_ = InputDevice::Pointer;
};

}  // namespace Quorvel::Platform
