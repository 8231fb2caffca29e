#pragma once
// Field declarations: each component type lists its serialisable fields once, in
//
//     void Fields(FieldVisitor& v) override { v("speed", speed); v("target", target); }
//
// and that one list drives the prefab reader, Instantiate's copy-and-remap and the developer
// overlay's inspector. A field is seen by visitors as a FieldRef: a typed pointer to it, or a
// small type-erased handle for enums, references, assets, lists and nested structs.

#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/scene/ref.h"

namespace Quorvel::Platform {

class FieldVisitor;
class GameObject;

// An enum field, read and written as its int value.
struct EnumField {
  void* field;
  int (*get)(const void* field);
  void (*set)(void* field, int value);
};

// A Ref<T> field. `fromObject` maps a scene object to what the field may point at (the object
// itself, or its component of the field's type) and returns nullptr when it has none;
// `accepts` checks an existing target (for copies).
struct ObjectRefField {
  RefBase* ref;
  Object* (*fromObject)(GameObject& object);
  bool (*accepts)(Object* target);
  std::string_view targetName;  // for messages: "GameObject", "Transform", a component type
};

// A std::shared_ptr<T> field with T an Asset.
struct AssetField {
  void* field;
  std::shared_ptr<Asset> (*get)(const void* field);
  bool (*set)(void* field, std::shared_ptr<Asset> value);  // false when the type is wrong
};

// A std::vector<E> field with E any field type.
struct ListField {
  void* field;
  std::size_t (*size)(const void* field);
  void (*resize)(void* field, std::size_t n);
  void (*visitElement)(void* field, std::size_t i, FieldVisitor& visitor);
};

// A plain struct with its own `void Fields(FieldVisitor&)`.
struct StructField {
  void* field;
  void (*visit)(void* field, FieldVisitor& visitor);
};

using FieldRef =
    std::variant<bool*, int*, float*, std::string*, glm::vec2*, glm::vec3*, glm::vec4*, glm::quat*,
                 EnumField, ObjectRefField, AssetField, ListField, StructField>;

template <class T>
FieldRef MakeFieldRef(T& field);

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Visit(std::string_view name, FieldRef field) = 0;

  template <class T>
  void operator()(std::string_view name, T& field) {
    Visit(name, MakeFieldRef(field));
  }
};

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};

template <class T>
struct IsSharedAsset : std::false_type {};
template <class T>
requires std::is_base_of_v<Asset, T>
struct IsSharedAsset<std::shared_ptr<T>> : std::true_type {
  using Type = T;
};

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
  using Element = E;
};

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
  t.Fields(v);
};

// How a Ref<T> finds its target on a scene object; defined beside GameObject.
template <class T>
Object* RefTargetOn(GameObject& object);
template <class T>
std::string_view RefTargetName();

}  // namespace detail

template <class T>
FieldRef MakeFieldRef(T& field) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                std::is_same_v<T, std::string> || std::is_same_v<T, glm::vec2> ||
                std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4> ||
                std::is_same_v<T, glm::quat>) {
    return &field;
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(sizeof(T) <= sizeof(int), "enum fields are stored as int");
    return EnumField{&field,
                     [](const void* f) { return static_cast<int>(*static_cast<const T*>(f)); },
                     [](void* f, int v) { *static_cast<T*>(f) = static_cast<T>(v); }};
  } else if constexpr (detail::IsRef<T>::value) {
    using Target = typename detail::IsRef<T>::Target;
    return ObjectRefField{
        &field, &detail::RefTargetOn<Target>,
        [](Object* o) { return o == nullptr || dynamic_cast<Target*>(o) != nullptr; },
        detail::RefTargetName<Target>()};
  } else if constexpr (detail::IsSharedAsset<T>::value) {
    using A = typename detail::IsSharedAsset<T>::Type;
    return AssetField{
        &field, [](const void* f) -> std::shared_ptr<Asset> { return *static_cast<const T*>(f); },
        [](void* f, std::shared_ptr<Asset> v) {
          auto typed = std::dynamic_pointer_cast<A>(v);
          if (v && !typed) return false;
          *static_cast<T*>(f) = std::move(typed);
          return true;
        }};
  } else if constexpr (detail::IsVector<T>::value) {
    return ListField{&field, [](const void* f) { return static_cast<const T*>(f)->size(); },
                     [](void* f, std::size_t n) { static_cast<T*>(f)->resize(n); },
                     [](void* f, std::size_t i, FieldVisitor& v) {
                       auto& element = (*static_cast<T*>(f))[i];
                       v(std::to_string(i), element);
                     }};
  } else if constexpr (detail::HasFields<T>) {
    return StructField{&field, [](void* f, FieldVisitor& v) { static_cast<T*>(f)->Fields(v); }};
  } else {
    static_assert(sizeof(T) == 0, "this type cannot be a declared field");
  }
}

}  // namespace Quorvel::Platform
