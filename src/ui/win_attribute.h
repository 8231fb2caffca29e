#pragma once
// Class-level declarations. A class carries its declarations in the class table (see
// attribute_help.h); WinAttribute declares a window class with its WinData.

#include "ui/win_data.h"

namespace Quorvel::Attribute {

// The base of every kind of class-level declaration.
class ClassAttribute {
 public:
  virtual ~ClassAttribute() = default;
};

class WinAttribute final : public ClassAttribute {
 public:
  WinAttribute(Enum::WinEnum winEnum, std::string path, Enum::WinType type)
      : data(winEnum, std::move(path), type) {}

  Data::WinData data;
};

}  // namespace Quorvel::Attribute
