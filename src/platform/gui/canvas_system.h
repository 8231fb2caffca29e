#pragma once
// CanvasSystem: the engine service of the canvases. In the input phase, right after the
// engine's Input has sampled the frame, it refreshes every enabled canvas (so a change of the
// screen size re-lays them out before anything of the frame reads them) and hands the
// pointer's press and release of this frame to them, which clicks the buttons. A tap key
// going down (Input::GetTapDown) clicks the topmost canvas's submit button instead. Button
// listeners therefore run before the frame's start and update steps.

#include <glm/glm.hpp>
#include <vector>

#include "platform/gui/canvas.h"
#include "platform/kernel/engine.h"

namespace Quorvel::Platform {

class CanvasSystem final : public EngineSystem {
 public:
  explicit CanvasSystem(Engine& engine);

  void Step(FramePhase phase) override;

  // A press goes to the last enabled canvas whose graphic catches it (later canvases lie on
  // top); a release goes to every canvas, so each can end its own press. Returns whether a
  // graphic caught the pointer. `pausedOnly`: only the canvases that take it while paused.
  bool HandlePointer(PointerPhase phase, const glm::vec2& screenPixels, bool pausedOnly = false);

  // Clicks the submit button of the topmost canvas that has a clickable one; whether any did.
  bool Submit(bool pausedOnly = false);

  // Canvases register themselves while enabled.
  void Add(Canvas& canvas);
  void Remove(Canvas& canvas);
  std::size_t canvasCount() const { return canvases_.size(); }
  // The enabled canvases, in the order they were enabled (later ones lie on top).
  const std::vector<Ref<Canvas>>& canvases() const { return canvases_; }

 private:
  Engine& engine_;
  std::vector<Ref<Canvas>> canvases_;
};

}  // namespace Quorvel::Platform
