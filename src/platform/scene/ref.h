#pragma once
// Ref<T>: a reference to a scene object or component that reads as empty once its target is
// destroyed. It holds an ObjectId, is trivially copyable, and resolves through the slot table
// on every access, so it can never dangle.

#include <stdexcept>
#include <type_traits>

#include "platform/scene/object.h"

namespace Quorvel::Platform {

// Thrown when code goes through an empty reference (the target was destroyed or never set).
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RefBase {
 public:
  ObjectId id() const { return id_; }
  Object* object() const { return Object::Resolve(id_); }
  void Reset(ObjectId id = {}) { id_ = id; }

 protected:
  ObjectId id_;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { id_ = target ? target->id() : ObjectId{}; }
  Ref(T& target) { id_ = target.id(); }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { id_ = other.id(); }

  // The target, or nullptr once it is destroyed.
  T* get() const { return static_cast<T*>(object()); }
  explicit operator bool() const { return get() != nullptr; }

  T& operator*() const { return Require(); }
  T* operator->() const { return &Require(); }

  T& Require() const {
    T* p = get();
    if (!p) throw MissingReferenceError("reference to a destroyed or unset object");
    return *p;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
};

}  // namespace Quorvel::Platform
