#pragma once
// The registry of component types by name, so that prefabs can name them and Instantiate
// can make a fresh component of the same type as the original.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/component.h"

namespace Quorvel::Platform {

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> make;
  bool hasUpdate = false;  // overrides OnUpdate, so it joins the per-frame list
  bool addable = true;     // false for Transform, which every object has exactly once
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Get();

  // Registers a type; a second type with the same name is a programming error and aborts.
  void Add(ComponentType type);
  // nullptr when no type has that name.
  const ComponentType* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::vector<ComponentType> types_;
};

template <class T>
struct ComponentTraits {
  static bool Register() {
    ComponentType type;
    type.name = std::string(T::kTypeName);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      type.make = [] { return std::make_unique<T>(); };
    }
    type.hasUpdate = HasUpdate();
    type.addable = !requires { T::kNotAddable; };
    ComponentRegistry::Get().Add(std::move(type));
    return true;
  }
  static constexpr bool HasUpdate() {
    return !std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>;
  }
};

}  // namespace Quorvel::Platform

// Starts the body of every concrete component class.
#define QUORVEL_COMPONENT(Type)                                                   \
 public:                                                                          \
  static constexpr std::string_view kTypeName = #Type;                            \
  std::string_view TypeName() const override { return kTypeName; }                \
  bool HasUpdateStep() const override {                                           \
    return ::Quorvel::Platform::ComponentTraits<Type>::HasUpdate();               \
  }                                                                               \
  std::unique_ptr<::Quorvel::Platform::Component> MakeSameType() const override { \
    return std::make_unique<Type>();                                              \
  }                                                                               \
                                                                                  \
 private:                                                                         \
  friend struct ::Quorvel::Platform::ComponentTraits<Type>;                       \
  inline static const bool kRegistered_ = ::Quorvel::Platform::ComponentTraits<Type>::Register();
