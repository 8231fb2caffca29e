#pragma once
// The text form of a value, as log lines and message payloads show it: texts as they are,
// numbers in their shortest exact decimal form, flags as true/false, vectors as "(x, y)",
// anything else through its fmt formatter or operator<<, or else by its type's name.

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <concepts>
#include <glm/glm.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/invalid_cast.h"

namespace Quorvel::Util::Tools {

template <class T>
std::string TextForm(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_enum_v<T>) {
    return fmt::format("{}", static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_same_v<T, glm::vec2>) {
    return fmt::format("({}, {})", value.x, value.y);
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    return fmt::format("({}, {}, {})", value.x, value.y, value.z);
  } else if constexpr (std::is_same_v<T, glm::vec4>) {
    return fmt::format("({}, {}, {}, {})", value.x, value.y, value.z, value.w);
  } else if constexpr (fmt::is_formattable<T>::value) {
    return fmt::format("{}", value);
  } else if constexpr (requires(std::ostream & os) { os << value; }) {
    std::ostringstream os;
    os << value;
    return os.str();
  } else {
    // A value with no text of its own shows its type's name.
    return TypeName(typeid(T));
  }
}

}  // namespace Quorvel::Util::Tools
