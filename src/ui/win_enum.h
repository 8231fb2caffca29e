#pragma once
// Window identifiers and kinds. Their numbers are part of the game's code ranges.

#include <cstdint>
#include <string_view>

namespace Quorvel::Enum {

enum class WinEnum : std::int32_t {
  Main = 1001,
  Running = 1002,
  Success = 1003,
  Fail = 1004,
  Globle = 1005,
};

// Every declared window is Normal; the kind is only recorded and shown.
enum class WinType : std::int32_t {
  Normal = 2001,
  Interlude = 2002,
  Notify = 2003,
};

// Enumerator names ("Main", "Normal"); the number in decimal for a value outside the list.
std::string_view EnumName(WinEnum value);
std::string_view EnumName(WinType value);

}  // namespace Quorvel::Enum
