/*
 * Holds the component types in one process-wide list, filled during static initialisation and
 * searched linearly by name.
 */
#include "platform/scene/component_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Quorvel::Platform {

ComponentRegistry& ComponentRegistry::Get() {
  // Built on first use, so static initialisers in other source files can register whatever order
  // they run in.
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Add(ComponentType type) {
  if (Find(type.name)) {
    // Runs from static initialisers, before logging exists: say it plainly and stop.
    std::fprintf(stderr, "component type '%s' is registered twice\n", type.name.c_str());
    std::abort();
  }
  types_.push_back(std::move(type));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = std::find_if(types_.begin(), types_.end(),
                         [&](const ComponentType& t) { return t.name == name; });
  // Points into types_, so a later Add may reallocate the vector and invalidate it.
  return it == types_.end() ? nullptr : &*it;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& t : types_) names.push_back(t.name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace Quorvel::Platform
