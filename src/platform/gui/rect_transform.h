#pragma once
// RectTransform: the layout of a canvas element, a rectangle placed within its parent's
// rectangle.
//
//   anchorMin, anchorMax  corners of the anchor box, as fractions of the parent's rectangle
//   pivot                 the point of the own rectangle that the transform sits on (0..1)
//   anchoredPosition      the pivot's offset from the anchor point (the anchor box
//                         interpolated at the pivot), in the parent's units
//   sizeDelta             own size minus the anchor box's size: the size itself when both
//                         anchors coincide, a margin when the anchors stretch
// Rotation and scale are the object's Transform's local rotation and scale.
//
// The Transform is kept placed at all times: every change of the layout writes the local
// position at once (x and y; z stays), and a change of a rectangle re-places the elements
// hung under it, so world positions read through the Transform are always current. Moving
// the Transform directly (a tween of its position, a re-parent that keeps the world place)
// is adopted as a new anchored position. A re-parent that keeps local values keeps the
// anchored position against the new parent, as layout expects.
//
// Without a parent RectTransform the parent rectangle is an empty one at the parent's origin:
// the anchored position is the local position and the size is sizeDelta. The canvas's own
// RectTransform is such a root; its sizeDelta is the canvas size in canvas units.

#include <array>
#include <glm/glm.hpp>

#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class Canvas;

// A rectangle in some local space: `min` is the lower-left corner.
struct UiRect {
  glm::vec2 min{0.0f};
  glm::vec2 size{0.0f};

  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  bool Contains(const glm::vec2& p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  friend bool operator==(const UiRect&, const UiRect&) = default;
};

class RectTransform final : public Component {
  QUORVEL_COMPONENT(RectTransform)

 public:
  const glm::vec2& anchorMin() const { return anchorMin_; }
  const glm::vec2& anchorMax() const { return anchorMax_; }
  const glm::vec2& pivot() const { return pivot_; }
  glm::vec2 anchoredPosition() const;
  const glm::vec2& sizeDelta() const { return sizeDelta_; }

  void SetAnchorMin(const glm::vec2& anchor);
  void SetAnchorMax(const glm::vec2& anchor);
  void SetAnchors(const glm::vec2& min, const glm::vec2& max);
  void SetPivot(const glm::vec2& pivot);
  void SetAnchoredPosition(const glm::vec2& position);
  void SetSizeDelta(const glm::vec2& size);

  // The object's Transform's local rotation and scale.
  const glm::quat& localRotation() const;
  void SetLocalRotation(const glm::quat& rotation);
  const glm::vec3& localScale() const;
  void SetLocalScale(const glm::vec3& scale);

  // The own rectangle in its own local space (the pivot at the origin).
  UiRect rect() const;
  glm::vec2 size() const { return rect().size; }
  // The parent's RectTransform, or nullptr.
  RectTransform* parentRect() const;
  // The nearest Canvas at or above this element, or nullptr.
  Canvas* canvas() const;

  // World corners: lower left, upper left, upper right, lower right.
  std::array<glm::vec3, 4> GetWorldCorners() const;
  // A world point in this element's local space (x, y).
  glm::vec2 WorldToLocal(const glm::vec3& world) const;
  // Whether a world point (a screen point, on a canvas over the screen) lies on the rectangle.
  bool ContainsWorldPoint(const glm::vec2& world) const;

  void Fields(FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnFieldsLoaded() override { Apply(); }
  void OnTransformParentChanged(bool worldPositionStays) override;

 private:
  // The parent's rectangle as it is now, in the parent's local space.
  UiRect LiveParentRect() const;
  UiRect RectIn(const UiRect& parent) const;
  glm::vec2 ReferencePoint(const UiRect& parent) const;
  // Adopts a move of the Transform made behind the layout's back.
  void Sync() const;
  // Places the Transform from the layout fields and re-places the elements under this one
  // when the own rectangle changed.
  void Apply();
  void Change();  // Sync, then Apply: the tail of every setter

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 pivot_{0.5f};
  mutable glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 sizeDelta_{100.0f};

  // What the Transform was last placed from: a local position that differs from
  // appliedLocal_ was moved from outside.
  mutable bool placed_ = false;
  mutable glm::vec2 appliedLocal_{0.0f};
  mutable UiRect appliedParent_;
  mutable UiRect appliedRect_;
};

}  // namespace Quorvel::Platform
