/*
 * Keeps an object's local placement and derives its world placement from the chain of parents.
 * Setters write local values and end in MarkChanged, which marks the cached matrices of the whole
 * subtree stale; localToWorldMatrix rebuilds one on its next read. World setters first convert
 * their input into the parent's space. SetParent checks the move, lets the scene relink the
 * objects, restores the world placement if asked, and then tells the components.
 */
#include "platform/scene/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "platform/scene/euler.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace Quorvel::Platform {

std::uint64_t Transform::restingMoves_ = 0;

// Walks the whole subtree even where a matrix is already stale. Stopping at a stale one would
// leave hasChanged unset on a transform whose flag was cleared but whose matrix nobody has read
// since.
void Transform::MarkChanged() {
  worldDirty_ = true;
  hasChanged = true;
  // Counts moved transforms, not colliders: three resting colliders on one transform add one.
  if (restingColliders_ != 0) ++restingMoves_;
  for (Transform* child : children_) child->MarkChanged();
}

// A count rather than a flag, so readers can compare it with the value they last saw and need not
// clear it.
void Transform::MarkJumped() {
  ++jumps_;
  for (Transform* child : children_) child->MarkJumped();
}

void Transform::SetLocalRotation(const glm::quat& r) {
  // Unit length matters: mat4_cast would otherwise mix scale into the matrix, and small errors
  // would grow through products up the chain.
  localRotation_ = glm::normalize(r);
  MarkChanged();
}
glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
  SetLocalRotation(EulerToQuat(degrees));
}

const glm::mat4& Transform::localToWorldMatrix() const {
  if (worldDirty_) {
    // Applied right to left: scale, then rotate, then translate. With position (1,0,0), scale 2
    // and no rotation, the local point (1,0,0) lands at (3,0,0).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                      glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
    // The recursion first refreshes stale ancestors, so the parent's matrix is current here. The
    // returned reference is to the cache, whose contents change when it is rebuilt after a move.
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    worldDirty_ = false;
  }
  return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// Column 3 of the matrix holds the translation.
glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }

// Multiplies the quaternions up the chain instead of reading the matrix, whose axes also carry
// scale. Nothing is cached, so the cost grows with depth.
glm::quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

glm::vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const glm::vec3& p) {
  // The w of 1 makes the parent's translation count. Under an unrotated parent at (10,0,0) with
  // scale 2, world (14,0,0) becomes local (2,0,0).
  SetLocalPosition(parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1.0f)) : p);
}

void Transform::SetRotation(const glm::quat& r) {
  // World rotation is parent * local, so the local one is inverse(parent) * world; the order of
  // the factors matters.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * r : r);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
  // Both are relative to the parent alone, so this transform and those below it are marked
  // moved once, not twice (a path follower does this every frame).
  localPosition_ = parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1.0f)) : p;
  // Normalized here because this writes the field directly instead of going through
  // SetLocalRotation.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * r : r);
  MarkChanged();
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
// Rotation only: unlike TransformPoint, it ignores position and scale, so the vector keeps its
// length.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
  return glm::inverse(rotation()) * d;
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 dir = target - position();
  // The limit is on the squared distance, so a target within 1e-6 units gives no usable direction
  // and the rotation stays as it is.
  if (glm::dot(dir, dir) < 1e-12f) return;
  dir = glm::normalize(dir);
  glm::vec3 up = worldUp;
  // Looking almost straight along the up hint (within about 0.8 degrees) leaves no sideways axis
  // to build from. With the default hint (0,1,0), +z is then at nearly a right angle to the view.
  if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
  // quatLookAtLH looks down +z, which is this engine's forward.
  SetRotation(glm::quatLookAtLH(dir, up));
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform& Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount())
    throw std::out_of_range("GetChild(" + std::to_string(index) + ") on '" + gameObject().name() +
                            "', which has " + std::to_string(childCount()) + " children");
  return *children_[static_cast<std::size_t>(index)];
}

// Takes the first child with a matching name at each level and does not go back: if two children
// are called "a" and only the second holds "b", "a/b" gives nullptr. An empty path gives this
// transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Skips empty parts, so "/a//b/" finds the same as "a/b".
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : current->children_)
      if (child->gameObject().name() == name) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

// Starts at this transform, so it counts as a child of itself; SetParent relies on that to refuse
// an object as its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A loop in the hierarchy would make the walks up and down it endless. Both checks come before
  // the first change, so a throw leaves everything as it was.
  if (parent && parent->IsChildOf(*this))
    throw std::invalid_argument("SetParent: '" + parent->gameObject().name() + "' is inside '" +
                                gameObject().name() + "'");
  if (parent && &parent->gameObject().scene() != &gameObject().scene())
    throw std::invalid_argument("SetParent: '" + gameObject().name() + "' and '" +
                                parent->gameObject().name() + "' are in different scenes");
  // Read before the scene relinks the objects, since these values come from the old parent chain.
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();
  gameObject().scene().Reparent(*this, parent);
  MarkJumped();
  if (worldPositionStays) {
    // From here parent_ is the new parent. World scale 6 under a parent scale of 3 gives local 2;
    // an axis the parent scales to zero gets 0 instead of a division by zero.
    const glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    localScale_ = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                            parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                            parentScale.z != 0 ? worldScale.z / parentScale.z : 0);
    MarkChanged();
    SetRotation(worldRot);
    SetPosition(worldPos);
  } else {
    // The local values stay, but under another parent the cached world matrices are stale.
    MarkChanged();
  }
  const auto& components = gameObject().components();
  for (std::size_t i = 1; i < components.size(); ++i)  // [0] is this transform
    components[i]->OnTransformParentChanged(worldPositionStays);
  // Runs after this object's own parent handlers, and reaches the components of everything below
  // it too.
  NotifyAncestryChanged();
}

void Transform::NotifyAncestryChanged() {
  // By index: a handler may add components or children.
  const auto& components = gameObject().components();
  for (std::size_t i = 1; i < components.size(); ++i) components[i]->OnTransformAncestryChanged();
  // Parents hear of it before their children. The size is read anew on each pass, so a child
  // appended by a handler is visited as well.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->NotifyAncestryChanged();
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    const auto& list = parent_->children_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
  }
  const auto& roots = gameObject().scene().roots();
  return static_cast<int>(std::find(roots.begin(), roots.end(), &gameObject()) - roots.begin());
}

// The index counts positions with this transform taken out: in A, B, C, moving A to 1 gives B, A,
// C. Values out of range are clamped, which is how SetAsLastSibling can pass INT32_MAX.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;  // root order is kept by the scene
  auto& list = parent_->children_;
  list.erase(std::find(list.begin(), list.end(), this));
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// Visits only the stored local values. A visitor that writes them bypasses the setters, so
// OnFieldsLoaded has to mark the transform changed afterwards.
void Transform::Fields(FieldVisitor& v) {
  v("localPosition", localPosition_);
  v("localRotation", localRotation_);
  v("localScale", localScale_);
}

}  // namespace Quorvel::Platform
