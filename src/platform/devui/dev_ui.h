#pragma once
// DevUi: Dear ImGui in the game's window, for the developer overlay and the pause overlay.
// Where the engine renders into a window it opens ImGui on the window's SDL and GL context,
// feeds it the window's events and, each frame, draws the panels over the presented frame,
// just before the buffers swap. Headless and offscreen engines have no ImGui: active() is
// false and panels are never called.
//
// A panel is a function making ImGui calls; it runs once per drawn frame, paused or not.

#include <functional>
#include <utility>
#include <vector>

#include "platform/kernel/engine.h"

namespace Quorvel::Platform {

class Window;

class DevUi final : public EngineSystem {
 public:
  // Opens on the window of `backends`, when there is one and it is not offscreen.
  DevUi(Engine& engine, EngineBackends& backends);
  ~DevUi() override;
  void Step(FramePhase) override {}

  bool active() const { return window_ != nullptr; }
  int AddPanel(std::function<void()> panel);
  void RemovePanel(int id);

 private:
  void Draw();

  Window* window_ = nullptr;
  int eventListener_ = 0;
  std::vector<std::pair<int, std::function<void()>>> panels_;
  int nextPanel_ = 1;
};

}  // namespace Quorvel::Platform
