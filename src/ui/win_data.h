#pragma once
// WinData: a window's declaration, its identifier, the resource path of its template and its
// kind, plus the template's name (the path after its last "/").
//
// The identifier is the field `enum_`: `enum` itself is a reserved word here.

#include <string>

#include "ui/win_enum.h"

namespace Quorvel::Data {

struct WinData {
  Enum::WinEnum enum_;
  std::string path;
  Enum::WinType type;
  std::string name;

  WinData(Enum::WinEnum winEnum, std::string path, Enum::WinType type);

  // "Main: path => UI/Main, type => Normal".
  std::string ToString() const;
};

}  // namespace Quorvel::Data
