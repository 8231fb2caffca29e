/*
 * Fits a user interface to the screen, walks it in draw order and turns presses and releases into
 * clicks. Refresh calls Layout only on a change, and the pixel conversions use the screen_ and
 * scale_ it leaves behind. Drawing and Raycast share the VisitTree walk, so hits follow the draw
 * order. HandlePointer goes from Raycast to ButtonFor and keeps the button in pressed_ between
 * Down and Up.
 */
#include "platform/gui/canvas.h"

#include <algorithm>
#include <exception>

#include "platform/gui/button.h"
#include "platform/gui/canvas_system.h"
#include "platform/gui/graphic.h"
#include "platform/gui/sprite.h"
#include "platform/kernel/engine.h"
#include "platform/kernel/screen.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {
namespace {

// An inactive object ends the walk for everything below it, while a disabled component is passed
// over alone.
void VisitTree(const GameObject& object, CanvasDrawVisitor& visitor) {
  if (!object.activeInHierarchy()) return;
  for (const auto& component : object.components()) {
    if (!component->enabled()) continue;
    if (auto* graphic = dynamic_cast<Graphic*>(component.get())) {
      if (RectTransform* rect = graphic->rectTransform()) visitor.VisitGraphic(*graphic, *rect);
    } else if (auto* sprite = dynamic_cast<Sprite*>(component.get())) {
      if (object.layer() == kUiLayer) visitor.VisitSprite(*sprite);
    }
  }
  for (const Transform* child : object.transform().children())
    VisitTree(child->gameObject(), visitor);
}

}  // namespace

void Canvas::SetReferenceResolution(const glm::vec2& resolution) {
  referenceResolution_ = resolution;
  Refresh();
}

void Canvas::SetScreenSize(int width, int height) {
  screenFixed_ = true;
  fixedScreen_ = {width, height};
  Refresh();
}

void Canvas::UseEngineScreenSize() {
  screenFixed_ = false;
  Refresh();
}

glm::vec2 Canvas::CurrentScreen() const {
  if (screenFixed_) return glm::vec2(fixedScreen_);
  if (const Engine* engine = Engine::CurrentOrNull()) {
    if (const Screen* screen = engine->Find<Screen>())
      return {static_cast<float>(screen->width()), static_cast<float>(screen->height())};
    return {static_cast<float>(engine->options().screenWidth),
            static_cast<float>(engine->options().screenHeight)};
  }
  return referenceResolution_;
}

RectTransform& Canvas::rectTransform() {
  if (RectTransform* rect = rect_.get()) return *rect;
  RectTransform* rect = gameObject().GetComponent<RectTransform>();
  if (!rect) rect = &gameObject().AddComponent<RectTransform>();
  rect_ = rect;
  return *rect;
}

glm::vec2 Canvas::size() const {
  const RectTransform* rect = rect_.get();
  return rect ? rect->sizeDelta() : referenceResolution_;
}

UiRect Canvas::screenRect() const {
  const glm::vec2 extent = size() * scale_;
  return {screen_ * 0.5f - extent * 0.5f, extent};
}

void Canvas::Refresh() {
  const glm::vec2 screen = CurrentScreen();
  // The rect_ test makes the first call lay out even when the sizes already match.
  if (screen == screen_ && referenceResolution_ == appliedReference_ && rect_) return;
  // Written as !(x > 0) so that NaN is refused too. Returning before screen_ is stored keeps the
  // last layout whole and zero out of Layout's divisions.
  if (!(screen.x > 0 && screen.y > 0)) return;
  if (!(referenceResolution_.x > 0 && referenceResolution_.y > 0)) return;
  screen_ = screen;
  appliedReference_ = referenceResolution_;
  Layout();
}

void Canvas::Layout() {
  // For a 1080 x 1920 reference, a 1080 x 2400 screen gives fit (1, 1.25), scale_ 1 and a canvas
  // of 1080 x 2400 units. A 1920 x 1080 screen gives (1.78, 0.5625), scale_ 0.5625 and 1080 x 1920
  // units, which cover 607.5 pixels of the width.
  const glm::vec2 fit = screen_ / referenceResolution_;
  // Match the width; a wider screen fits the height instead and leaves side bands.
  scale_ = std::min(fit.x, fit.y);
  RectTransform& rect = rectTransform();
  // Both anchors on one point make sizeDelta the whole size, which size() relies on. With the
  // anchors at the lower left and a centre pivot, the anchored position is the canvas centre in
  // pixels.
  rect.SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
  rect.SetPivot(glm::vec2(0.5f));
  rect.SetLocalRotation(glm::quat(1, 0, 0, 0));
  rect.SetLocalScale({scale_, scale_, 1.0f});
  rect.SetSizeDelta({referenceResolution_.x, screen_.y / scale_});
  rect.SetAnchoredPosition(screen_ * 0.5f);
}

glm::vec2 Canvas::CanvasToScreen(const glm::vec2& canvasPosition) const {
  return screen_ * 0.5f + canvasPosition * scale_;
}

glm::vec2 Canvas::ScreenToCanvas(const glm::vec2& screenPixels) const {
  return (screenPixels - screen_ * 0.5f) / scale_;
}

glm::vec2 Canvas::WorldToCanvas(const glm::vec3& world) const {
  return glm::vec2(transform().InverseTransformPoint(world));
}

glm::vec3 Canvas::CanvasToWorld(const glm::vec2& canvasPosition) const {
  return transform().TransformPoint({canvasPosition, 0.0f});
}

void Canvas::VisitInDrawOrder(CanvasDrawVisitor& visitor) const {
  VisitTree(gameObject(), visitor);
}

// Each later match replaces `top`, so the last one in draw order remains. Sprites are drawn but
// not hit, as Hit does not override VisitSprite.
Graphic* Canvas::Raycast(const glm::vec2& screenPixels) const {
  struct Hit final : CanvasDrawVisitor {
    glm::vec2 point;
    Graphic* top = nullptr;
    void VisitGraphic(Graphic& graphic, RectTransform& rect) override {
      if (graphic.raycastTarget() && rect.ContainsWorldPoint(point)) top = &graphic;
    }
  } hit;
  hit.point = screenPixels;
  VisitInDrawOrder(hit);
  return hit.top;
}

// Climbs from the graphic's object to the canvas's own and no further. An enabled button that is
// not interactable still ends the climb, so its press does not pass to a parent's button.
Button* Canvas::ButtonFor(const Graphic* graphic) const {
  if (!graphic) return nullptr;
  for (const Transform* t = &graphic->transform(); t; t = t->parent()) {
    for (const auto& component : t->gameObject().components())
      if (auto* button = dynamic_cast<Button*>(component.get()))
        if (button->isActiveAndEnabled()) return button;
    if (t == &transform()) break;
  }
  return nullptr;
}

Button* Canvas::ButtonAt(const glm::vec2& screenPixels) const {
  return ButtonFor(Raycast(screenPixels));
}

bool Canvas::HandlePointer(PointerPhase phase, const glm::vec2& screenPixels) {
  Refresh();
  const Graphic* hit = Raycast(screenPixels);
  Button* target = ButtonFor(hit);
  if (phase == PointerPhase::Down) {
    // A press on a button that is not clickable is not kept, so making it clickable before the
    // release brings no click.
    pressed_ = target && target->IsClickable() ? target : nullptr;
    return hit != nullptr;
  }
  Button* pressed = pressed_.get();
  // Cleared before Click, so a listener that asks for pressedButton() or sends pointer events
  // finds no press pending.
  pressed_ = nullptr;
  if (!pressed || pressed != target) return hit != nullptr;
  try {
    pressed->Click();
  } catch (const std::exception& e) {
    Log::Error("click on button '" + pressed->gameObject().name() + "' failed: " + e.what());
  }
  return hit != nullptr;
}

Button* Canvas::pressedButton() const { return pressed_.get(); }

namespace {

// Walks in the same order as VisitTree and lets each match overwrite the one before, so the button
// drawn last wins.
void FindSubmit(const GameObject& object, Button*& found) {
  if (!object.activeInHierarchy()) return;
  for (const auto& component : object.components())
    if (auto* button = dynamic_cast<Button*>(component.get()))
      if (button->submit() && button->IsClickable()) found = button;
  for (const Transform* child : object.transform().children())
    FindSubmit(child->gameObject(), found);
}

}  // namespace

Button* Canvas::SubmitButton() const {
  Button* found = nullptr;
  FindSubmit(gameObject(), found);
  return found;
}

void Canvas::OnEnable() {
  if (Engine* engine = Engine::CurrentOrNull())
    if (auto* system = engine->Find<CanvasSystem>()) system->Add(*this);
}

void Canvas::OnDisable() {
  // A press does not outlast the switch-off: a release after the canvas comes back clicks nothing.
  pressed_ = nullptr;
  if (Engine* engine = Engine::CurrentOrNull())
    if (auto* system = engine->Find<CanvasSystem>()) system->Remove(*this);
}

}  // namespace Quorvel::Platform
