#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "core/invalid_cast.h"

namespace Quorvel::Util::Tools {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  if (status != 0 || !demangled) return type.name();
  std::string name = demangled.get();
  // The standard text type reads better by its usual name.
  if (name.starts_with("std::__cxx11::basic_string<char")) return "std::string";
  return name;
}

}  // namespace Quorvel::Util::Tools
