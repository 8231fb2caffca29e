#include "platform/gui/canvas_system.h"

#include <algorithm>

#include "platform/app/system_registry.h"

namespace Quorvel::Platform {

// After the input sources (which may resize the screen), before anything of the frame.
QUORVEL_ENGINE_SYSTEM(CanvasSystem, 200, FramePhase::Input);

CanvasSystem::CanvasSystem(Engine&) {}

void CanvasSystem::Step(FramePhase) {
  for (const Ref<Canvas>& canvas : canvases_)
    if (Canvas* c = canvas.get()) c->Refresh();
}

bool CanvasSystem::HandlePointer(PointerPhase phase, const glm::vec2& screenPixels) {
  bool caught = false;
  // By index from the top: a click may enable or disable canvases.
  for (std::size_t i = canvases_.size(); i-- > 0;) {
    if (i >= canvases_.size()) continue;
    Canvas* canvas = canvases_[i].get();
    if (!canvas) continue;
    if (phase == PointerPhase::Down && caught) break;
    caught = canvas->HandlePointer(phase, screenPixels) || caught;
  }
  return caught;
}

void CanvasSystem::Add(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), Ref<Canvas>(canvas)) == canvases_.end())
    canvases_.emplace_back(canvas);
}

void CanvasSystem::Remove(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return c.get() == &canvas || !c; });
}

}  // namespace Quorvel::Platform
