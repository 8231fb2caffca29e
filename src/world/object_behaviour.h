#pragma once
// ObjectBehaviour: a pickup, coin or gate on the track. It picks its look for the run's way
// and the runner's stage, and on contact with the runner sends its message and leaves the
// track (a pickup or coin parks itself in the pool; a gate hides its gate group).
//
// A value p agrees with a way when the way is Fly and p > 0, or Swim and p < 0.

#include <string_view>
#include <vector>

#include "platform/scene/component_registry.h"
#include "platform/scene/transform.h"
#include "world/object_prop.h"

namespace Quorvel::Behaviour {

class ObjectBehaviour final : public Data::ObjectProp {
  QUORVEL_COMPONENT(ObjectBehaviour)

 public:
  // Pickup: index of the entry of Items now shown.
  int curIndex = 0;
  // Gate that does not choose the way: its "DoorImage" holder and the stage image shown.
  Platform::Ref<Platform::Transform> DoorImage;
  Platform::Ref<Platform::Transform> CurImage;

  // Re-colours a pickup and shows a gate's side for the game manager's current way.
  void ShowItem();
  // Switches on every object of `shows`, then off every object of `hides`.
  static void ShowDoor(const std::vector<Platform::Ref<Platform::GameObject>>& shows,
                       const std::vector<Platform::Ref<Platform::GameObject>>& hides);
  // Gives the start colour's red, green and blue to the effects of FX and its active
  // descendants; each keeps its own alpha.
  void PlayFX(const glm::vec4& color);
  // `level` 0 or greater: a pickup shows that stage's look (capped at the last one); a gate
  // shows the image of the next stage (capped at 3) on the side of the way.
  void LevelChange(int level);

  bool IsPickup() const { return itemType == Enum::ItemType::Item; }
  bool IsCoin() const { return itemType == Enum::ItemType::Coin; }
  bool IsGate() const { return itemType == Enum::ItemType::Door; }

  void OnTriggerEnter(Platform::Collider& other) override;

  // Whether `value` agrees with `way`.
  static bool Agrees(int value, Enum::Way way);

 protected:
  void OnCreate() override;

 private:
  std::vector<Platform::ParticleSystem*> fxScratch_;  // reused by PlayFX: tints allocate once
};

}  // namespace Quorvel::Behaviour
