#pragma once
// ControlHint: the start window's line on how to steer, for the kind of device that gave the
// last input (the pointer, the keyboard or a game controller). Put on an object with a Text.

#include <optional>
#include <string_view>

#include "platform/input/input.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::UIFramework {

class ControlHint final : public Platform::Component {
  QUORVEL_COMPONENT(ControlHint)

 public:
  static std::string_view TextFor(Platform::InputDevice device);

 protected:
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void Show();

  std::optional<Platform::InputDevice> shown_;
};

}  // namespace Quorvel::UIFramework
