#pragma once
// Identity and liveness of engine objects (scene objects and components).
//
// Every Object gets an id made of a slot index and a generation. The slot table maps an id back
// to its object while the object lives; destroying the object bumps the slot's generation, so
// every id that pointed at it resolves to nothing from then on. References held in fields are
// ids (see Ref<T>), never raw pointers, so a destroyed target reads as empty and nothing
// dangles.

#include <cstddef>
#include <cstdint>

namespace Quorvel::Platform {

struct ObjectId {
  std::uint32_t index = 0;  // 0 is never a live slot: a default id is empty
  std::uint32_t generation = 0;

  bool IsEmpty() const { return index == 0; }
  friend bool operator==(ObjectId, ObjectId) = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }

  // The live object behind an id, or nullptr when it was destroyed (or the id is empty).
  static Object* Resolve(ObjectId id);
  // Number of live objects; for tests and the developer overlay.
  static std::size_t LiveCount();

 private:
  ObjectId id_;
};

}  // namespace Quorvel::Platform
