#pragma once
// AttributeHelp<T>: lists the declared classes that carry a declaration of kind T themselves
// and makes instances of classes by their full name.

#include <memory>
#include <string_view>
#include <vector>

#include "ui/declared_class.h"

namespace Quorvel::Util::Tools {

template <class T>
class AttributeHelp {
 public:
  AttributeHelp() = delete;

  // The classes with an own declaration of kind T, in declaration order.
  static std::vector<const DeclaredClass*> Handle() {
    std::vector<const DeclaredClass*> found;
    for (const DeclaredClass& entry : ClassTable::Classes())
      if (IsMyAttribute(entry.attributes)) found.push_back(&entry);
    return found;
  }

  static bool IsMyAttribute(
      const std::vector<std::shared_ptr<const Attribute::ClassAttribute>>& attributes) {
    for (const auto& attribute : attributes)
      if (dynamic_cast<const T*>(attribute.get())) return true;
    return false;
  }

  // A new instance of the class with that full name, or nothing when there is none.
  static std::shared_ptr<DeclaredObject> Type2Obj(const DeclaredClass& type) {
    return Type2Obj(type.fullName);
  }
  static std::shared_ptr<DeclaredObject> Type2Obj(std::string_view fullName) {
    const DeclaredClass* entry = ClassTable::Find(fullName);
    return entry ? entry->make() : nullptr;
  }
};

}  // namespace Quorvel::Util::Tools
