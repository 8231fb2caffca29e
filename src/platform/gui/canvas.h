#pragma once
// Canvas: the root of a user interface drawn over the screen.
//
// The layout is authored for a reference resolution (1080 x 1920 canvas units) and scaled to
// the screen by matching its width: on a taller screen the canvas grows taller (anchored
// elements spread out), on a wider one it keeps the reference shape at the screen's height and
// sits centred with empty bands left and right (letterbox). The canvas's own RectTransform
// holds the result: its sizeDelta is the canvas size in canvas units.
//
// The canvas's world space is the screen, in pixels with the origin at the lower left: the
// canvas object (a root object) sits at the screen centre, scaled by scaleFactor(). An
// element's Transform world position is therefore its screen position.
//
// Draw order is hierarchy order: an object's graphics, then its children in order, so later
// siblings lie on top. Inactive objects and disabled graphics are neither drawn nor hit.
//
// Pointer: a press on a button and a release on the same button click it (see button.h).
// The CanvasSystem feeds the engine's Input to HandlePointer(Down / Up, pixel position) every
// frame; code may call it directly too. The screen size is the engine's Screen (the engine
// options without one), read again at every Refresh, unless SetScreenSize fixed one; the
// CanvasSystem refreshes every canvas each frame before it hands on the pointer.

#include <glm/glm.hpp>

#include "platform/gui/rect_transform.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class Button;
class Graphic;
class Sprite;

// The interface layer: Sprites on it under a canvas are drawn by the canvas.
inline constexpr int kUiLayer = 5;

enum class PointerPhase { Down, Up };

// Sees what a canvas draws, in draw order (back to front).
class CanvasDrawVisitor {
 public:
  virtual ~CanvasDrawVisitor() = default;
  virtual void VisitGraphic(Graphic& /*graphic*/, RectTransform& /*rect*/) {}
  virtual void VisitSprite(Sprite& /*sprite*/) {}
};

class Canvas final : public Component {
  QUORVEL_COMPONENT(Canvas)

 public:
  const glm::vec2& referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(const glm::vec2& resolution);

  // Fixes the screen size (pixels) instead of the engine's, and lays out at once.
  void SetScreenSize(int width, int height);
  // Follows the engine's screen size again.
  void UseEngineScreenSize();
  // The screen size in pixels the layout was made for.
  const glm::vec2& screenSize() const { return screen_; }
  // Screen pixels per canvas unit.
  float scaleFactor() const { return scale_; }
  // The canvas size in canvas units (its RectTransform's sizeDelta).
  glm::vec2 size() const;
  // Where the canvas lies on the screen, in pixels.
  UiRect screenRect() const;

  // The canvas's own RectTransform (added when the object has none).
  RectTransform& rectTransform();

  // Lays out again when the screen size or the reference resolution changed. A screen of no
  // area (a minimised window) keeps the last layout.
  void Refresh();

  // Conversions. Canvas positions are relative to the canvas centre, in canvas units.
  glm::vec2 CanvasToScreen(const glm::vec2& canvasPosition) const;
  glm::vec2 ScreenToCanvas(const glm::vec2& screenPixels) const;
  glm::vec2 WorldToCanvas(const glm::vec3& world) const;
  glm::vec3 CanvasToWorld(const glm::vec2& canvasPosition) const;

  void VisitInDrawOrder(CanvasDrawVisitor& visitor) const;
  // The topmost graphic under a screen point that catches the pointer, or nullptr.
  Graphic* Raycast(const glm::vec2& screenPixels) const;
  // The button that a press at a screen point goes to (it may not be clickable), or nullptr.
  Button* ButtonAt(const glm::vec2& screenPixels) const;

  // A pointer press or release at a screen point. Returns whether a graphic of this canvas
  // caught it. A click listener's exception is logged and the pointer handling carries on.
  bool HandlePointer(PointerPhase phase, const glm::vec2& screenPixels);
  // The button pressed and not yet released, or nullptr.
  Button* pressedButton() const;
  // The clickable submit button drawn last (on top), or nullptr.
  Button* SubmitButton() const;

  // A canvas that takes the pointer while the engine is paused (the pause window's own); the
  // others take nothing then, so no button changes the frozen world.
  bool takesPointerWhilePaused() const { return whilePaused_; }
  void SetTakesPointerWhilePaused(bool takes) { whilePaused_ = takes; }

  void Fields(FieldVisitor& v) override {
    v("referenceResolution", referenceResolution_);
    v("whilePaused", whilePaused_);
  }

 protected:
  void OnCreate() override { Refresh(); }
  void OnEnable() override;
  void OnDisable() override;
  void OnFieldsLoaded() override { Refresh(); }

 private:
  glm::vec2 CurrentScreen() const;
  // The nearest enabled button at or above a hit graphic's object, within this canvas.
  Button* ButtonFor(const Graphic* graphic) const;
  void Layout();

  glm::vec2 referenceResolution_{1080.0f, 1920.0f};
  bool whilePaused_ = false;
  bool screenFixed_ = false;
  glm::ivec2 fixedScreen_{0, 0};
  glm::vec2 screen_{0.0f};
  glm::vec2 appliedReference_{0.0f};
  float scale_ = 1.0f;
  Ref<RectTransform> rect_;
  Ref<Button> pressed_;
};

}  // namespace Quorvel::Platform
