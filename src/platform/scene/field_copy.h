#pragma once
// Copies declared fields from one component to another of the same type, remapping object
// references through a caller's map (Instantiate uses it to point in-tree references at the
// clone).

#include <functional>

#include "platform/scene/component.h"

namespace Quorvel::Platform {

// Maps an original target to its replacement; returns the id unchanged when it has none.
using RefRemap = std::function<ObjectId(ObjectId)>;

void CopyFields(Component& source, Component& destination, const RefRemap& remap);

// Every declared field of `component`, in declaration order.
std::vector<FieldRef> CollectFields(Component& component);

}  // namespace Quorvel::Platform
