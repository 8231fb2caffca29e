#pragma once
// GameObject: a scene object. It has a name, a tag, a layer, an own active flag, exactly one
// Transform (always its first component) and an ordered list of further components. It is
// active in the hierarchy when it and every ancestor is active. Objects are made and owned
// by a Scene; code holds them through Ref<GameObject> or, for the moment, a reference.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace Quorvel::Platform {

class Scene;

class GameObject final : public Object {
 public:
  static constexpr std::string_view kTypeName = "GameObject";

  // A new root object in the active scene (see Scene::Active()).
  static GameObject& Create(std::string name = "GameObject");

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs creation, enable and disable steps of the subtree as its activity changes.
  void SetActive(bool active);

  // Kept when the scene's other objects are unloaded (set on a root object).
  bool keepAlive() const { return keepAlive_; }

  Transform& transform() const { return *transform_; }
  Scene& scene() const { return *scene_; }

  // Adds a new component; its creation step runs at once when the object is active in the
  // hierarchy (and the scene is not building a tree), else at the first activation.
  template <class T>
  T& AddComponent() {
    return static_cast<T&>(Attach(std::make_unique<T>()));
  }
  // By registered type name; throws std::invalid_argument naming the type when unknown.
  Component& AddComponent(std::string_view typeName);
  Component& Attach(std::unique_ptr<Component> component);

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then descendants depth-first in child order; inactive objects and
  // their subtrees are skipped unless includeInactive.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // The same into `out` (emptied first): a caller that keeps `out` allocates only the first
  // time.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    CollectInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    std::vector<T*> all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;

 private:
  friend class Scene;
  friend class SceneBuilder;
  GameObject(Scene& scene, std::string name);

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

  Scene* scene_;  // the owning scene; it outlives its objects
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool keepAlive_ = false;
  bool destroyed_ = false;  // destruction has started; no more steps
  std::vector<std::unique_ptr<Component>> components_;
  Transform* transform_ = nullptr;  // components_[0]
  std::size_t sceneSlot_ = 0;       // index in the scene's object list
};

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (Transform* child : transform_->children())
    child->gameObject().CollectInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

namespace detail {

template <class T>
Object* RefTargetOn(GameObject& object) {
  if constexpr (std::is_same_v<T, GameObject>) {
    return &object;
  } else {
    return object.GetComponent<T>();
  }
}

template <class T>
std::string_view RefTargetName() {
  if constexpr (requires { T::kTypeName; }) {
    return T::kTypeName;
  } else {
    return "component";
  }
}

}  // namespace detail
}  // namespace Quorvel::Platform
