/*
 * Builds a window's declaration record and its one-line text form.
 */
#include "ui/win_data.h"

#include <fmt/format.h>

namespace Quorvel::Data {

WinData::WinData(Enum::WinEnum winEnum, std::string path_, Enum::WinType type_)
    : enum_(winEnum), path(std::move(path_)), type(type_) {
  const auto slash = path.rfind('/');
  // "UI/Main" has its slash at index 2, so name becomes "Main"; a path ending in a slash gives an
  // empty name.
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WinData::ToString() const {
  return fmt::format("{0}: path => {1}, type => {2}", Enum::EnumName(enum_), path,
                     Enum::EnumName(type));
}

}  // namespace Quorvel::Data
