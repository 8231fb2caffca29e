/*
 * Keeps one process-wide table that turns ids into live objects. The constructor claims a slot and
 * builds the id from its index and current generation; the destructor empties the slot, raises the
 * generation and offers the index for reuse. Resolve compares generations, so an old id does not
 * reach a later object in the same slot.
 */
#include "platform/scene/object.h"

#include <vector>

#include "platform/scene/object_slots.h"

namespace Quorvel::Platform {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

// The engine runs its scene on one thread; the table is only touched from there.
struct SlotTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
  int freshOnly = 0;  // FreshObjectSlots alive
};

SlotTable& Table() {
  static SlotTable table;
  return table;
}

}  // namespace

Object::Object() {
  SlotTable& t = Table();
  std::uint32_t index;
  if (!t.free.empty() && t.freshOnly == 0) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index].object = this;
  id_ = ObjectId{index, t.slots[index].generation};
  ++t.live;
}

Object::~Object() {
  SlotTable& t = Table();
  Slot& slot = t.slots[id_.index];
  slot.object = nullptr;
  // With slot 5 at generation 1, id {5, 1} stops resolving here and the next occupant gets {5, 2}.
  ++slot.generation;
  t.free.push_back(id_.index);
  --t.live;
}

Object* Object::Resolve(ObjectId id) {
  if (id.IsEmpty()) return nullptr;
  const SlotTable& t = Table();
  if (id.index >= t.slots.size()) return nullptr;
  const Slot& slot = t.slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t Object::LiveCount() { return Table().live; }

FreshObjectSlots::FreshObjectSlots() { ++Table().freshOnly; }
FreshObjectSlots::~FreshObjectSlots() { --Table().freshOnly; }

}  // namespace Quorvel::Platform
