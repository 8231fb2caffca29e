#pragma once
// Component: a piece of behaviour or data on a scene object.
//
// Lifecycle, run by the scene in this order over a component's life:
//   OnCreate   once, when it is added or its object is instantiated while active in the
//              hierarchy; deferred to the object's first activation otherwise
//   OnEnable   after OnCreate, and whenever it or its object becomes active again
//   OnStart    once, at the start of the first frame in which it is active and enabled
//   OnUpdate   once per frame while active and enabled (only for types that override it)
//   OnDisable  when it or its object stops being active, and before OnDestroy
//   OnDestroy  when its object (or the component itself) is destroyed, if OnCreate ran
// plus the contact callbacks sent by the physics world and the gizmo pass of the developer
// overlay. An exception thrown from any of these is logged with the component and object
// names and the frame carries on.
//
// Every concrete component type starts with QUORVEL_COMPONENT(Type): it names the type,
// registers it for prefabs, and lets the scene see which steps the type overrides.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/scene/fields.h"
#include "platform/scene/object.h"

namespace Quorvel::Platform {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Gizmos;
class Scene;

class Component : public Object {
 public:
  Component() = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, created, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  virtual std::string_view TypeName() const = 0;
  // A new, default component of the same type (Instantiate uses it).
  virtual std::unique_ptr<Component> MakeSameType() const = 0;
  virtual bool HasUpdateStep() const = 0;
  // The declared fields of this type (see fields.h).
  virtual void Fields(FieldVisitor&) {}

  // Named events (animation clip events and the like). A component answers the names it
  // knows and returns true; the default knows none.
  virtual bool ReceiveEvent(std::string_view name);

  // Tells the component that its declared fields were written directly (by the prefab reader
  // or Instantiate), so it can refresh what it derives from them.
  void NotifyFieldsLoaded() { OnFieldsLoaded(); }

  // Contact and gizmo steps are public so that the physics world and the overlay can call
  // them; the lifecycle steps are the scene's alone.
  virtual void OnTriggerEnter(Collider& other);
  virtual void OnCollisionEnter(const Collision& collision);
  virtual void OnDrawGizmos(Gizmos& gizmos);

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // After the reader or Instantiate wrote the declared fields directly.
  virtual void OnFieldsLoaded() {}
  // After the object's transform got a new parent (layout components re-place themselves).
  virtual void OnTransformParentChanged(bool /*worldPositionStays*/) {}
  // After the object's transform or one of its ancestors got a new parent, so what the
  // component found up the chain (a collider's body) may have changed.
  virtual void OnTransformAncestryChanged() {}

 private:
  friend class Scene;
  friend class GameObject;
  friend class SceneBuilder;
  friend class Transform;

  GameObject* gameObject_ = nullptr;  // the owner; a component never outlives it
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool hasUpdate_ = false;
  std::uint32_t updateSlot_ = UINT32_MAX;
};

}  // namespace Quorvel::Platform
