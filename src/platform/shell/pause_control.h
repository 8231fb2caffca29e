#pragma once
// PauseControl: Esc, or the window losing focus, pauses the engine (Engine::SetPaused); Esc
// again, or Resume on the pause overlay, resumes it; Quit on the overlay asks the engine to
// quit. Closing the window quits whether paused or not (the window's own rule).
//
// Input phase, right after Input has sampled the frame and before the canvases take clicks,
// so the Esc that pauses is the last thing the running frame sees. A game shows the pause with
// a view of its own (SetView: told when the game pauses and when it resumes, in the first
// frame of either, in every mode); without one the developer UI (platform/devui) draws a
// plain overlay where there is a window to draw it in.

#include <functional>

#include "platform/kernel/engine.h"

namespace Quorvel::Platform {

class PauseControl final : public EngineSystem {
 public:
  // Listens to the window of `backends`, when there is one and it is not offscreen.
  PauseControl(Engine& engine, EngineBackends& backends);
  ~PauseControl() override;
  void Step(FramePhase phase) override;

  void Pause() { SetPaused(true); }
  void Resume() { SetPaused(false); }
  void Quit() { engine_.RequestQuit(); }
  bool paused() const { return engine_.paused(); }
  // The window lost the keyboard focus (the window's listener calls it).
  void FocusLost() { Pause(); }

  // The game's own pause window; an empty function takes it away again.
  void SetView(std::function<void(bool paused)> view);

 private:
  void SetPaused(bool paused);
  // Tells the view when the engine's pause differs from what it shows.
  void UpdateView();
  void DrawOverlay();

  Engine& engine_;
  int windowListener_ = 0;
  int panel_ = 0;
  std::function<void(bool)> view_;
  bool viewShowsPaused_ = false;
};

}  // namespace Quorvel::Platform
