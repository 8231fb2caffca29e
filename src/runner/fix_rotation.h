#pragma once
// FixRotation: keeps its object turned only about the vertical axis, whatever its parents do.

#include "platform/scene/component_registry.h"

namespace Quorvel::Behaviour {

class FixRotation final : public Platform::Component {
  QUORVEL_COMPONENT(FixRotation)

 protected:
  void OnUpdate() override;
};

}  // namespace Quorvel::Behaviour
