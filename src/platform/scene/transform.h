#pragma once
// Transform: every scene object's place in the hierarchy and in space. Local position,
// rotation and scale are stored; world values are derived (and cached) from the parent chain.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class Transform final : public Component {
  QUORVEL_COMPONENT(Transform)

 public:
  // Every object has its Transform from the start, exactly once.
  static constexpr bool kNotAddable = true;

  // Local placement.
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    MarkChanged();
  }
  void SetLocalRotation(const glm::quat& r);
  void SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    MarkChanged();
  }
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World placement.
  glm::vec3 position() const;
  glm::quat rotation() const;
  // Product of the scales up the chain (exact without rotated non-uniform parents).
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& r);
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);

  // World axes.
  glm::vec3 right() const;
  glm::vec3 up() const;
  glm::vec3 forward() const;

  const glm::mat4& localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;

  void Translate(const glm::vec3& worldOffset) { SetPosition(position() + worldOffset); }
  // Turns so that forward points at `target`, with `worldUp` as the up hint.
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

  // Hierarchy.
  Transform* parent() const { return parent_; }
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  // Throws std::out_of_range naming the object for a bad index.
  Transform& GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Room for `count` children in all, so that parenting up to that many allocates nothing.
  void ReserveChildren(std::size_t count) { children_.reserve(count); }
  // "a/b/c" over direct children by name, inactive ones included; nullptr when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  // worldPositionStays keeps world placement; otherwise local values are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }

  // Set whenever this transform or an ancestor moves; cleared by whoever consumes it.
  bool hasChanged = true;

  // The physics world stops checking colliders that have not moved for a while (they rest)
  // and counts them here. A move of a transform with resting colliders (its own move or an
  // ancestor's) bumps restingMoves(), so that the world reads their transforms only then.
  void AddRestingCollider() { ++restingColliders_; }
  void RemoveRestingCollider() { --restingColliders_; }
  static std::uint64_t restingMoves() { return restingMoves_; }

  // A move that is not motion (a teleport, a reparenting): what is drawn between simulation
  // steps shows the new place at once instead of sliding there. Counts for everything below.
  void MarkJumped();
  // How often this transform or an ancestor was marked jumped while it was above.
  std::uint32_t jumps() const { return jumps_; }

  void Fields(FieldVisitor& v) override;

 protected:
  void OnFieldsLoaded() override { MarkChanged(); }

 private:
  friend class Scene;
  void MarkChanged();
  // OnTransformAncestryChanged to every component of this object and of all below it.
  void NotifyAncestryChanged();

  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1.0f};

  Transform* parent_ = nullptr;       // owned by the scene; cleared before it goes
  std::vector<Transform*> children_;  // in order; owned by the scene
  mutable glm::mat4 world_{1.0f};
  mutable bool worldDirty_ = true;
  std::uint32_t jumps_ = 0;
  std::uint32_t restingColliders_ = 0;
  static std::uint64_t restingMoves_;  // the scene runs on one thread
};

}  // namespace Quorvel::Platform
