#pragma once
// ObjectProp: what a pickup, coin or gate asset says about itself. Pure configuration; the
// behaviour that reads it is ObjectBehaviour.

#include <glm/glm.hpp>
#include <vector>

#include "flow/enums.h"
#include "platform/fx/particle_system.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"

namespace Quorvel::Data {

class ObjectProp : public Platform::Component {
 public:
  // 0 until the asset sets one of Item, Door or Coin.
  Enum::ItemType itemType = static_cast<Enum::ItemType>(0);
  // Gate only: this gate commits the run to a way (by the sign of `point`).
  bool ChooseDoor = false;
  // Pickup: growth added; choosing gate: its sign picks the way; other gate: +10 or -10.
  int point = 0;
  // Pickup only: root of the effects tinted right or wrong for the way.
  Platform::Ref<Platform::ParticleSystem> FX;
  glm::vec4 RightColor{0, 1, 0, 1};
  glm::vec4 WrongColor{1, 0, 0, 1};
  // Pickup only: one look per runner stage, index 0 for stage 0.
  std::vector<Platform::Ref<Platform::GameObject>> Items;
  // Gate only: decorations of the fly side and of the swim side.
  std::vector<Platform::Ref<Platform::GameObject>> BirdGroup;
  std::vector<Platform::Ref<Platform::GameObject>> FishGroup;

  void Fields(Platform::FieldVisitor& v) override {
    v("itemType", itemType);
    v("ChooseDoor", ChooseDoor);
    v("point", point);
    v("FX", FX);
    v("RightColor", RightColor);
    v("WrongColor", WrongColor);
    v("Items", Items);
    v("BirdGroup", BirdGroup);
    v("FishGroup", FishGroup);
  }
};

}  // namespace Quorvel::Data
