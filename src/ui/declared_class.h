#pragma once
// The class table: the game's own classes that carry class-level declarations, in the order
// they were declared, each with its full name ("Quorvel.UIFramework.MainPanel"), its own
// declarations and a way to make an instance with its parameterless constructor.
//
// Classes are entered by QUORVEL_DECLARE_CLASS from a static initialiser. Entries made from
// one source file keep their order, so a family of classes whose order matters is declared
// together in one file.
//
//     QUORVEL_DECLARE_CLASS(Quorvel::UIFramework::MainPanel,
//                           Quorvel::Attribute::WinAttribute(WinEnum::Main, "UI/Main",
//                                                            WinType::Normal));

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ui/win_attribute.h"

namespace Quorvel::Util::Tools {

// The root of classes that the table can make; its text form is the full class name.
class DeclaredObject {
 public:
  virtual ~DeclaredObject() = default;
  // "Quorvel.UIFramework.MainPanel".
  std::string ToString() const;
};

// A class's full name with "." between the parts ("Quorvel.UIFramework.MainPanel").
std::string FullName(const std::type_info& type);

struct DeclaredClass {
  std::string fullName;
  // The class's own declarations, in the order written.
  std::vector<std::shared_ptr<const Attribute::ClassAttribute>> attributes;
  std::function<std::shared_ptr<DeclaredObject>()> make;
};

class ClassTable {
 public:
  ClassTable() = delete;
  // Every entered class in the order entered.
  static const std::vector<DeclaredClass>& Classes();
  // The class with that full name, or nullptr.
  static const DeclaredClass* Find(std::string_view fullName);
  // Enters a class; its full name must not be taken.
  static bool Enter(DeclaredClass entry);

 private:
  static std::vector<DeclaredClass>& Table();
};

namespace detail {

template <class C, class... A>
bool DeclareClass(A... attributes) {
  static_assert(std::is_base_of_v<DeclaredObject, C>, "a declared class derives DeclaredObject");
  DeclaredClass entry;
  entry.fullName = FullName(typeid(C));
  (entry.attributes.push_back(std::make_shared<const A>(std::move(attributes))), ...);
  entry.make = [] { return std::static_pointer_cast<DeclaredObject>(std::make_shared<C>()); };
  return ClassTable::Enter(std::move(entry));
}

}  // namespace detail
}  // namespace Quorvel::Util::Tools

#define QUORVEL_DECLARE_CLASS_JOIN2(a, b) a##b
#define QUORVEL_DECLARE_CLASS_JOIN(a, b) QUORVEL_DECLARE_CLASS_JOIN2(a, b)
#define QUORVEL_DECLARE_CLASS(Type, ...)                               \
  static const bool QUORVEL_DECLARE_CLASS_JOIN(kDeclared_, __LINE__) = \
      ::Quorvel::Util::Tools::detail::DeclareClass<Type>(__VA_ARGS__)
