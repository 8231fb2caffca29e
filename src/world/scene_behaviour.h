#pragma once
// SceneBehaviour: a level instance's table of contents. At creation it finds the named parts
// of the level ("Items/More", "Items/Less", "Items/Coin", "Doors", "FlyGO", "SwimGO") and
// switches both finishes off; on request it switches the gates on, colours them for the way,
// switches on the finish of a way and lists its boards' positions.

#include <glm/glm.hpp>
#include <vector>

#include "flow/enums.h"
#include "platform/fx/particle_system.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Behaviour {

class ObjectBehaviour;

class SceneBehaviour final : public Platform::Component {
  QUORVEL_COMPONENT(SceneBehaviour)

 public:
  Platform::Ref<Platform::Transform> More;
  Platform::Ref<Platform::Transform> Less;
  Platform::Ref<Platform::Transform> Coin;
  Platform::Ref<Platform::Transform> Doors;
  Platform::Ref<Platform::GameObject> SwimGO;
  Platform::Ref<Platform::GameObject> FlyGO;
  // Relative path position (0 start, 1 end) from which the run is judged.
  float JudgePosition = 0;
  // Celebration effects of the fly and the swim finish.
  Platform::Ref<Platform::ParticleSystem> SkyBXFX;
  Platform::Ref<Platform::ParticleSystem> SwimBXFX;
  // World coordinates of the active finish's boards, in child order (rebuilt by ActiveEnd).
  std::vector<float> Positions;

  // The container and its active descendants, depth-first, the container first.
  static std::vector<Platform::Ref<Platform::Transform>> GetTransforms(
      const Platform::Transform& container);
  // The same into `out` (emptied first; its storage is kept).
  static void GetTransforms(const Platform::Transform& container,
                            std::vector<Platform::Ref<Platform::Transform>>& out);
  // Room for `count` transforms in the list GetTransforms gathers through, so that a later
  // call over that many allocates nothing.
  static void ReserveTransforms(std::size_t count);
  // Every ObjectBehaviour on the container and its active descendants, same order.
  static std::vector<Platform::Ref<ObjectBehaviour>> GetBehaviours(
      const Platform::Transform& container);

  // Switches every gate group (direct child of Doors) on.
  void ActiveDoors();
  // Shows the side of every gate that does not choose the way for the current way.
  void DoorColor();
  // Sends the boards' axis ("z" or "x", measured on the fly row) as GetForword, switches on
  // the finish of `way` only and lists its boards' positions.
  void ActiveEnd(Enum::Way way);
  void PlayBXFX(Enum::Way way);
  // The mesh bounds of `object`'s first child, scaled by `object`'s own world scale.
  static glm::vec3 GOSize(const Platform::Transform& object);

  void Fields(Platform::FieldVisitor& v) override {
    v("JudgePosition", JudgePosition);
    v("SkyBXFX", SkyBXFX);
    v("SwimBXFX", SwimBXFX);
    v("Positions", Positions);
  }

 protected:
  void OnCreate() override;
};

}  // namespace Quorvel::Behaviour
