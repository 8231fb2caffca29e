#pragma once
// FXBehaviour: the runner's particle effects by index (0 gate, 1 pickup, 2 stage change,
// 3 water splash), tinted with the right or the wrong colour. A tint keeps each system's own
// alpha.

#include <glm/glm.hpp>
#include <vector>

#include "platform/fx/particle_system.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Behaviour {

class FXBehaviour final : public Platform::Component {
  QUORVEL_COMPONENT(FXBehaviour)

 public:
  // Room for an effect's systems, so that tinting one allocates nothing in play.
  FXBehaviour() { systems_.reserve(32); }
  enum Effect { Door = 0, Item = 1, Level = 2, Water = 3 };

  std::vector<Platform::Ref<Platform::ParticleSystem>> FXs;
  glm::vec4 RightColor{0, 1, 0, 1};
  glm::vec4 WrongColor{1, 0, 0, 1};

  // Tints FXs[index] and every system below it, then plays it. Throws std::out_of_range
  // naming the object for an index the asset does not provide.
  void FX(int index, const glm::vec4& c);
  void FX(int index);
  void PlayDoorFX(bool right) { FX(Door, right ? RightColor : WrongColor); }
  void PlayItemFX(bool right) { FX(Item, right ? RightColor : WrongColor); }
  void PlayLevelFX(bool right) { FX(Level, right ? RightColor : WrongColor); }
  void PlayWaterFX() { FX(Water); }

  void Fields(Platform::FieldVisitor& v) override {
    v("FXs", FXs);
    v("RightColor", RightColor);
    v("WrongColor", WrongColor);
  }

 private:
  Platform::ParticleSystem& EffectAt(int index) const;
  std::vector<Platform::ParticleSystem*> systems_;  // reused by FX(), so tinting allocates once
};

}  // namespace Quorvel::Behaviour
