#pragma once
// Input: keys and the primary pointer, sampled once per frame (FramePhase::Input) from one
// source. "Down" and "up" are true in the one frame in which a key or the pointer changed;
// "held" is true in every frame it is down, the frame it went down included. A source that
// reads state must see a press last a frame; the window's event source (SdlInput) keeps a
// press and release that came together apart.
//
// Headless runs (tests, the autoplay bot, replays) use the ScriptedInput source, which is
// the default; the windowed program installs an SdlInput.

#include <memory>

#include "platform/app/engine.h"
#include "platform/input/input_state.h"

namespace Quorvel::Platform {

class ScriptedInput;

class Input final : public EngineSystem {
 public:
  explicit Input(Engine& engine);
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

  void SetSource(std::unique_ptr<InputSource> source);
  InputSource& source() const { return *source_; }
  // The scripted source, or nullptr when another source is installed.
  ScriptedInput* scripted() const;

 private:
  std::unique_ptr<InputSource> source_;
  InputState before_;
  InputState now_;
};

}  // namespace Quorvel::Platform
