#include "ui/declared_class.h"

#include "core/invalid_cast.h"
#include "platform/log/assert.h"

namespace Quorvel::Util::Tools {

std::string FullName(const std::type_info& type) {
  std::string name = TypeName(type);
  std::string dotted;
  dotted.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      dotted.push_back('.');
      ++i;
    } else {
      dotted.push_back(name[i]);
    }
  }
  return dotted;
}

std::string DeclaredObject::ToString() const { return FullName(typeid(*this)); }

std::vector<DeclaredClass>& ClassTable::Table() {
  // Made on first use: entries come from static initialisers of other files.
  static std::vector<DeclaredClass> table;
  return table;
}

const std::vector<DeclaredClass>& ClassTable::Classes() { return Table(); }

const DeclaredClass* ClassTable::Find(std::string_view fullName) {
  for (const DeclaredClass& entry : Table())
    if (entry.fullName == fullName) return &entry;
  return nullptr;
}

bool ClassTable::Enter(DeclaredClass entry) {
  // Classes are entered by their declarations as the program loads; two of one name is a build
  // fault, not something to recover from.
  QUORVEL_ASSERT(!Find(entry.fullName),
                 "ClassTable: the class '" + entry.fullName + "' is declared twice");
  Table().push_back(std::move(entry));
  return true;
}

}  // namespace Quorvel::Util::Tools
