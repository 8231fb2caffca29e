#pragma once
// SceneManager: builds the playable level. It clones the template of the current level
// number at the origin, lays the level's pickups out for a way from the pool, places its
// coins once, keeps the pickups and gates whose look follows the runner's stage, binds the
// runner's path follower to the level's path, and maps world positions onto the canvas.
//
// Template slots in Items: 0 the coin, 1 and 2 the two pickups. For Swim the More anchors
// get slot 1 and the Less anchors slot 2 and the water is on; for Fly the slots swap and the
// water is off.

#include <deque>
#include <glm/glm.hpp>
#include <vector>

#include "core/mono_singleton.h"
#include "flow/enums.h"
#include "platform/gui/rect_transform.h"
#include "platform/render/camera.h"
#include "platform/scene/component_registry.h"
#include "world/object_behaviour.h"
#include "world/scene_behaviour.h"

namespace Quorvel::Manager {

class SceneManager final : public MonoSingleton<SceneManager> {
  QUORVEL_COMPONENT(SceneManager)

 public:
  using Anchors = std::vector<Platform::Ref<Platform::Transform>>;

  Platform::Ref<Platform::Camera> mainCamera;
  Platform::Ref<Platform::RectTransform> canvasRectTransform;
  Platform::Ref<Platform::GameObject> scene;
  std::vector<Platform::Ref<Platform::GameObject>> Items;
  Platform::Ref<Platform::GameObject> Water;
  Platform::Ref<Behaviour::SceneBehaviour> sceneBehaviour;
  Anchors MorePoints;
  Anchors LessPoints;
  Anchors CoinPoints;
  std::vector<Platform::Ref<Behaviour::ObjectBehaviour>> objectBehaviours;
  // Lay-outs of the pickups so far (BuildItem for a way): who keeps a view of the track
  // looks again when it changes.
  int layoutCount = 0;
  // Level copies made so far (CreateScene).
  int levelBuildCount = 0;

  // The default way's environment, then a new level instance.
  void InitScene();
  void CreateScene();
  // Lays the level's pickups out again for `way`, switches its finish and re-colours gates.
  void BuildItem(Enum::Way way);
  // Places a pooled copy of `obj` on every entry of `anchors` after the first that has at
  // most one child; how many it placed.
  std::size_t BuildItem(const Anchors& anchors, const Platform::GameObject& obj,
                        bool isItemBehaviour = true);
  void DestoryItem();
  // Parks the pickups placed on `anchors` (inside anchor groups too).
  void DestoryItem(const Anchors& anchors);
  // The canvas position (canvas units from its centre) over a world position.
  glm::vec2 WorldToUGUI(const glm::vec3& position) const;
  // Every registered pickup and gate takes the look of stage |level|.
  void LevelChange(int level);

  // The template index of level `curLevel` among `count` templates: level 1 the first,
  // level `count` (and 0) the last. Throws std::out_of_range for a negative level and
  // std::domain_error for no templates.
  static int TemplateIndex(int curLevel, int count);

  void Fields(Platform::FieldVisitor& v) override {
    v("Items", Items);
    v("Water", Water);
  }

 protected:
  void OnCreate() override;

 private:
  // Parks enough copies of each pickup for a lay-out of the other way to take from the pool.
  void ReserveOtherWay(Enum::Way laidOut);
  // Makes now what the level would otherwise make in play: the volumes of its parts switched
  // on later, the boards' own materials.
  void ReadyForPlay(Platform::GameObject& level);
  // Sizes the kept lists DestoryItem parks nested anchor groups with, as it would walk them.
  void ReserveGroups(const Anchors& anchors, std::size_t depth);
  std::size_t placedMore_ = 0, placedLess_ = 0;  // by the last BuildItem(way)
  // Lists kept between lay-outs so that parking and laying out allocate nothing once warm:
  // one per depth of nested anchor groups (a deque: deeper ones never move shallower ones).
  std::deque<Anchors> groups_;
  std::size_t groupDepth_ = 0;
  Anchors doors_;
  std::vector<Behaviour::ObjectBehaviour*> gates_;
};

}  // namespace Quorvel::Manager
