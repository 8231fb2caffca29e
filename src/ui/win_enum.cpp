#include "ui/win_enum.h"

#include <string>

namespace Quorvel::Enum {
namespace {

std::string_view Unnamed(std::int32_t value) {
  // Kept per thread so the view stays valid until the next unnamed value on this thread.
  thread_local std::string text;
  text = std::to_string(value);
  return text;
}

}  // namespace

std::string_view EnumName(WinEnum value) {
  switch (value) {
    case WinEnum::Main:
      return "Main";
    case WinEnum::Running:
      return "Running";
    case WinEnum::Success:
      return "Success";
    case WinEnum::Fail:
      return "Fail";
    case WinEnum::Globle:
      return "Globle";
  }
  return Unnamed(static_cast<std::int32_t>(value));
}

std::string_view EnumName(WinType value) {
  switch (value) {
    case WinType::Normal:
      return "Normal";
    case WinType::Interlude:
      return "Interlude";
    case WinType::Notify:
      return "Notify";
  }
  return Unnamed(static_cast<std::int32_t>(value));
}

}  // namespace Quorvel::Enum
