#pragma once
// TestProgress: a developer's tool for trying out the runner's growth without a level. The A
// and D keys send growth changes on the bus, exactly as pickups do; a horizontal swipe steps
// a growth value of its own and applies it straight to the runner's body. While it is loaded
// A and D are its own and do not steer the runner.

#include <glm/glm.hpp>

#include "platform/scene/component_registry.h"
#include "runner/level_behaviour.h"

namespace Quorvel::Devtools {

class TestProgress final : public Platform::Component {
  QUORVEL_COMPONENT(TestProgress)

 public:
  static constexpr int kMaxPoint = 200;

  int point = 10;
  Platform::Ref<Behaviour::LevelBehaviour> behaviour;
  int Progress = 0;
  bool once = false;
  glm::vec2 touchFirst{0.0f};
  glm::vec2 touchSecond{0.0f};

  void Fields(Platform::FieldVisitor& v) override {
    v("point", point);
    v("Progress", Progress);
  }

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;
  void OnFieldsLoaded() override;

 private:
  bool reservedLetters_ = false;
};

}  // namespace Quorvel::Devtools
