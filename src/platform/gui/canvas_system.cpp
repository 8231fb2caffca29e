#include "platform/gui/canvas_system.h"

#include <algorithm>

#include "platform/gui/button.h"
#include "platform/input/input.h"
#include "platform/kernel/system_registry.h"

namespace Quorvel::Platform {

// After Input (order 100) has sampled the frame, before anything else of the frame.
QUORVEL_ENGINE_SYSTEM(CanvasSystem, 200, FramePhase::Input);

CanvasSystem::CanvasSystem(Engine& engine) : engine_(engine) {}

void CanvasSystem::Step(FramePhase) {
  for (const Ref<Canvas>& canvas : canvases_)
    if (Canvas* c = canvas.get()) c->Refresh();
  const Input* input = engine_.Find<Input>();
  if (!input || canvases_.empty()) return;
  // A paused game takes clicks only on the canvases made for it: a button elsewhere would
  // change the frozen world.
  const bool paused = engine_.paused();
  if (input->GetPointerDown()) HandlePointer(PointerPhase::Down, input->pointerPosition(), paused);
  if (input->GetPointerUp()) HandlePointer(PointerPhase::Up, input->pointerPosition(), paused);
  if (input->GetTapDown()) Submit(paused);
}

bool CanvasSystem::Submit(bool pausedOnly) {
  for (std::size_t i = canvases_.size(); i-- > 0;) {
    Canvas* canvas = canvases_[i].get();
    if (canvas && pausedOnly && !canvas->takesPointerWhilePaused()) continue;
    if (Button* button = canvas ? canvas->SubmitButton() : nullptr) {
      button->Click();  // may enable or disable canvases: one click a tap
      return true;
    }
  }
  return false;
}

bool CanvasSystem::HandlePointer(PointerPhase phase, const glm::vec2& screenPixels,
                                 bool pausedOnly) {
  bool caught = false;
  // By index from the top: a click may enable or disable canvases.
  for (std::size_t i = canvases_.size(); i-- > 0;) {
    if (i >= canvases_.size()) continue;
    Canvas* canvas = canvases_[i].get();
    if (!canvas || (pausedOnly && !canvas->takesPointerWhilePaused())) continue;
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
