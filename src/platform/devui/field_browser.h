#pragma once
// The inspector's reading of a component: its declared fields (Fields(FieldVisitor&)), each
// as a name and a value text, nested structs and list elements one level deeper. Built from
// the one field declaration, so no component has inspector code of its own.

#include <string>
#include <vector>

namespace Quorvel::Platform {

class Component;

struct InspectedField {
  std::string name;
  std::string value;  // empty for a struct or list heading
  int depth = 0;
};

std::vector<InspectedField> InspectFields(Component& component);

}  // namespace Quorvel::Platform
