/*
 * Builds scene objects, each with its Transform, and adds further components by registered name or
 * ready-made. Both ways of adding end in Attach, which sets the owner, stores the component and
 * then tells the scene.
 */
#include "platform/scene/game_object.h"

#include <stdexcept>

#include "platform/scene/component_registry.h"
#include "platform/scene/scene.h"

namespace Quorvel::Platform {

GameObject& GameObject::Create(std::string name) {
  return Scene::Active().CreateObject(std::move(name));
}

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  // Placed directly, because Attach refuses a Transform.
  auto transform = std::make_unique<Transform>();
  transform->gameObject_ = this;
  transform_ = transform.get();
  components_.push_back(std::move(transform));
}

// A vector does not promise the order in which it destroys its elements, so the loop sets it.
GameObject::~GameObject() {
  // Components go last-added first; the Transform, added first, goes last.
  while (!components_.empty()) components_.pop_back();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  scene_->OnActiveChanged(*this);
}

Component& GameObject::AddComponent(std::string_view typeName) {
  const ComponentType* type = ComponentRegistry::Get().Find(typeName);
  // A type that cannot be default-constructed is registered with an empty make, and is refused
  // like an unknown name.
  if (!type || !type->make)
    throw std::invalid_argument("AddComponent: no component type named '" + std::string(typeName) +
                                "' (on '" + name_ + "')");
  if (!type->addable)
    throw std::invalid_argument("AddComponent: '" + std::string(typeName) +
                                "' cannot be added (on '" + name_ + "')");
  return Attach(type->make());
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
  if (dynamic_cast<Transform*>(component.get()))
    throw std::invalid_argument("AddComponent: '" + name_ + "' already has its Transform");
  component->gameObject_ = this;
  // Taken before the move empties the pointer; the component itself stays at the same address.
  Component& added = *component;
  components_.push_back(std::move(component));
  scene_->OnComponentAttached(added);
  return added;
}

}  // namespace Quorvel::Platform
