#pragma once
// While a FreshObjectSlots is alive, new objects take new slots in the object table and leave
// the slots freed by destroyed objects to others. Prefab templates are read under it: a
// template read in the middle of play then leaves the ids, and so the order, of the scene's
// own objects as they would have been had it been read at the start.

namespace Quorvel::Platform {

class FreshObjectSlots {
 public:
  FreshObjectSlots();
  ~FreshObjectSlots();
  FreshObjectSlots(const FreshObjectSlots&) = delete;
  FreshObjectSlots& operator=(const FreshObjectSlots&) = delete;
};

}  // namespace Quorvel::Platform
