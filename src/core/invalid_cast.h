#pragma once
// InvalidCastError: a value was read as a type it does not hold (a message payload, a saved
// value, an asset). It is a std::bad_cast that carries a message naming what was read as what.

#include <string>
#include <typeinfo>

namespace Quorvel::Util::Tools {

class InvalidCastError : public std::bad_cast {
 public:
  explicit InvalidCastError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A readable C++ type name, for error messages.
std::string TypeName(const std::type_info& type);

}  // namespace Quorvel::Util::Tools
