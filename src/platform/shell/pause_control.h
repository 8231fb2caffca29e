#pragma once
// PauseControl: Esc, or the window losing focus, pauses the engine (Engine::SetPaused); Esc
// again, or Resume on the pause overlay, resumes it; Quit on the overlay asks the engine to
// quit. Closing the window quits whether paused or not (the window's own rule).
//
// Input phase, right after Input has sampled the frame and before the canvases take clicks,
// so the Esc that pauses is the last thing the running frame sees. The overlay itself is drawn
// by the developer UI (platform/devui) where there is a window to draw it in; headless and
// offscreen runs pause the same way and draw nothing over the frame.

#include "platform/kernel/engine.h"

namespace Quorvel::Platform {

class PauseControl final : public EngineSystem {
 public:
  // Listens to the window of `backends`, when there is one and it is not offscreen.
  PauseControl(Engine& engine, EngineBackends& backends);
  ~PauseControl() override;
  void Step(FramePhase phase) override;

  void Pause() { engine_.SetPaused(true); }
  void Resume() { engine_.SetPaused(false); }
  void Quit() { engine_.RequestQuit(); }
  bool paused() const { return engine_.paused(); }
  // The window lost the keyboard focus (the window's listener calls it).
  void FocusLost() { Pause(); }

 private:
  void DrawOverlay();

  Engine& engine_;
  int windowListener_ = 0;
  int panel_ = 0;
};

}  // namespace Quorvel::Platform
