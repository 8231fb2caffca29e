#pragma once
// CanvasSystem: the engine service of the canvases. In the input phase it refreshes every
// enabled canvas, so a change of the screen size re-lays them out before anything of the
// frame reads them; it routes pointer events to them (HandlePointer), the entry through which
// an input source drives the buttons.

#include <glm/glm.hpp>
#include <vector>

#include "platform/app/engine.h"
#include "platform/gui/canvas.h"

namespace Quorvel::Platform {

class CanvasSystem final : public EngineSystem {
 public:
  explicit CanvasSystem(Engine& engine);

  void Step(FramePhase phase) override;

  // A press goes to the last enabled canvas whose graphic catches it (later canvases lie on
  // top); a release goes to every canvas, so each can end its own press. Returns whether a
  // graphic caught the pointer.
  bool HandlePointer(PointerPhase phase, const glm::vec2& screenPixels);

  // Canvases register themselves while enabled.
  void Add(Canvas& canvas);
  void Remove(Canvas& canvas);
  std::size_t canvasCount() const { return canvases_.size(); }

 private:
  std::vector<Ref<Canvas>> canvases_;
};

}  // namespace Quorvel::Platform
