/*
 * Converts between the layout fields and the Transform's local position, in both directions. Sync
 * reads the Transform and turns a move made from outside into a new anchored position; Apply
 * writes the position from the fields and goes on to the placed children when the own rectangle
 * has changed. The applied values remember the last placement, and comparing with them tells an
 * outside move from the layout's own. A layout setter therefore calls Sync, changes its field and
 * then calls Apply, in that order.
 */
#include "platform/gui/rect_transform.h"

#include "platform/gui/canvas.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

glm::vec2 RectTransform::anchoredPosition() const {
  Sync();
  return anchoredPosition_;
}

void RectTransform::SetAnchorMin(const glm::vec2& anchor) {
  // Must come before the field changes: the offset of an outside move is measured with the old
  // anchors and pivot.
  Sync();
  anchorMin_ = anchor;
  Apply();
}

void RectTransform::SetAnchorMax(const glm::vec2& anchor) {
  Sync();
  anchorMax_ = anchor;
  Apply();
}

void RectTransform::SetAnchors(const glm::vec2& min, const glm::vec2& max) {
  Sync();
  anchorMin_ = min;
  anchorMax_ = max;
  Apply();
}

void RectTransform::SetPivot(const glm::vec2& pivot) {
  Sync();
  pivot_ = pivot;
  Apply();
}

void RectTransform::SetAnchoredPosition(const glm::vec2& position) {
  Sync();
  anchoredPosition_ = position;
  Apply();
}

void RectTransform::SetSizeDelta(const glm::vec2& size) {
  Sync();
  sizeDelta_ = size;
  Apply();
}

const glm::quat& RectTransform::localRotation() const { return transform().localRotation(); }
void RectTransform::SetLocalRotation(const glm::quat& rotation) {
  transform().SetLocalRotation(rotation);
}
const glm::vec3& RectTransform::localScale() const { return transform().localScale(); }
void RectTransform::SetLocalScale(const glm::vec3& scale) { transform().SetLocalScale(scale); }

RectTransform* RectTransform::parentRect() const {
  Transform* parent = transform().parent();
  // Only the direct parent counts; an object without a RectTransform in between cuts the element
  // off from the layout above it.
  return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

UiRect RectTransform::LiveParentRect() const {
  RectTransform* parent = parentRect();
  return parent ? parent->rect() : UiRect{};
}

UiRect RectTransform::RectIn(const UiRect& parent) const {
  // A parent 200 wide, anchors 0 and 1 and a sizeDelta of -20 give a width of 180; with pivot 0.5
  // the rectangle runs from -90 to 90.
  const glm::vec2 size = parent.size * (anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_ * size, size};
}

UiRect RectTransform::rect() const {
  // Kept current by Apply once placed: every change of a rectangle re-places what is under it.
  return placed_ ? appliedRect_ : RectIn(LiveParentRect());
}

glm::vec2 RectTransform::ReferencePoint(const UiRect& parent) const {
  // For a parent from -100 to 100, anchors 0.25 and 0.75 and pivot 0, the point is -100 + 200 *
  // 0.25 = -50.
  const glm::vec2 anchorAtPivot = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return parent.min + parent.size * anchorAtPivot;
}

void RectTransform::Sync() const {
  const glm::vec2 local(transform().localPosition());
  if (!placed_) {
    // First use of a component added in code: the object keeps its place.
    appliedParent_ = LiveParentRect();
    anchoredPosition_ = local - ReferencePoint(appliedParent_);
    appliedLocal_ = local;
    appliedRect_ = RectIn(appliedParent_);
    placed_ = true;
  } else if (local != appliedLocal_) {
    // Measured against the parent rectangle of the last placement, even if the parent has been
    // resized since; Apply then carries the offset over to the current one.
    anchoredPosition_ = local - ReferencePoint(appliedParent_);
    appliedLocal_ = local;
  }
}

void RectTransform::Apply() {
  const UiRect parent = LiveParentRect();
  const glm::vec2 local = ReferencePoint(parent) + anchoredPosition_;
  const glm::vec3 current = transform().localPosition();
  if (current.x != local.x || current.y != local.y)
    transform().SetLocalPosition({local, current.z});
  appliedLocal_ = local;
  appliedParent_ = parent;
  placed_ = true;

  const UiRect own = RectIn(parent);
  // A pure move ends here, as children follow through the Transform hierarchy.
  if (own == appliedRect_) return;
  // Stored before the loop, because the children read it through rect() in their own Apply.
  appliedRect_ = own;
  // Elements not placed yet place themselves when their own fields arrive.
  for (Transform* child : transform().children()) {
    RectTransform* rect = child->gameObject().GetComponent<RectTransform>();
    if (!rect || !rect->placed_) continue;
    rect->Sync();
    rect->Apply();
  }
}

void RectTransform::OnCreate() {
  if (placed_) return;
  Sync();
  Apply();
}

void RectTransform::OnTransformParentChanged(bool worldPositionStays) {
  if (!placed_) return;
  if (worldPositionStays) {
    // The Transform kept the world place; that place is the new anchored position.
    const glm::vec2 local(transform().localPosition());
    // Sync would still measure against the old parent's rectangle, so the new one is stored first.
    appliedParent_ = LiveParentRect();
    anchoredPosition_ = local - ReferencePoint(appliedParent_);
    appliedLocal_ = local;
  } else {
    Sync();  // against the old parent's rectangle, which it was placed in
  }
  Apply();
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
  const UiRect r = rect();
  const Transform& t = transform();
  return {t.TransformPoint({r.min.x, r.min.y, 0}), t.TransformPoint({r.min.x, r.max().y, 0}),
          t.TransformPoint({r.max().x, r.max().y, 0}), t.TransformPoint({r.max().x, r.min.y, 0})};
}

glm::vec2 RectTransform::WorldToLocal(const glm::vec3& world) const {
  return glm::vec2(transform().InverseTransformPoint(world));
}

bool RectTransform::ContainsWorldPoint(const glm::vec2& world) const {
  // Takes the element's own depth, so the local point lies in the rectangle's plane as long as
  // nothing tilts it about x or y.
  const glm::vec3 local = transform().InverseTransformPoint({world, transform().position().z});
  return rect().Contains(glm::vec2(local));
}

void RectTransform::Fields(FieldVisitor& v) {
  if (placed_) Sync();  // a copy takes the current place, also after outside moves
  v("anchorMin", anchorMin_);
  v("anchorMax", anchorMax_);
  v("pivot", pivot_);
  v("anchoredPosition", anchoredPosition_);
  v("sizeDelta", sizeDelta_);
}

}  // namespace Quorvel::Platform
