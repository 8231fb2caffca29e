/*
 * Turns the current level number into a playable level: a template is chosen and checked, the
 * previous instance is destroyed, the new one is cloned, and its anchors are filled with pooled
 * pickups and coins. The anchor lists are read from the fresh clone before anything is placed, and
 * every later lay-out walks those same lists. Laying out for a way parks the earlier pickups
 * before taking copies, so a change of way can reuse them. The counts it leaves decide how many
 * spare copies are reserved for the other way.
 */
#include "world/scene_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/extend.h"
#include "flow/config.h"
#include "flow/level_manager.h"
#include "platform/kernel/engine.h"
#include "platform/kernel/screen.h"
#include "platform/path/path_follower.h"
#include "platform/path/spline_path.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"
#include "world/environment_manager.h"
#include "world/object_pool.h"

namespace Quorvel::Manager {

using Behaviour::ObjectBehaviour;
using Behaviour::SceneBehaviour;
using Platform::GameObject;
using Platform::MissingReferenceError;
using Platform::Transform;
using Util::Tools::Extend;

// A missing camera or canvas is stored as null rather than refused, because building a level uses
// neither. Both are looked up before InitScene, and WorldToUGUI is where they become required.
void SceneManager::OnCreate() {
  MonoSingleton::OnCreate();
  if (!IsInstance()) return;  // a duplicate manager builds nothing
  Platform::Scene& world = gameObject().scene();
  GameObject* camera = world.FindWithTag("MainCamera");
  mainCamera = camera ? camera->GetComponent<Platform::Camera>() : nullptr;
  GameObject* canvas = world.Find("Canvas");
  canvasRectTransform = canvas ? canvas->GetComponent<Platform::RectTransform>() : nullptr;
  InitScene();
}

// CreateScene reads the same DefaultWay for its first lay-out, so the surroundings and the pickups
// start on one way.
void SceneManager::InitScene() {
  EnvironmentManager::Instance().SetEnvironment(Data::Config::DefaultWay());
  CreateScene();
}

namespace {

// A finish without boards leaves the finale nothing to aim at: refused when the level is made,
// not when the runner launches. A missing row is left to the layout's own lookup.
void RequireBoards(const GameObject& level) {
  for (const char* row : {"FlyGO/FlyMul", "SwimGO/SwimMul"}) {
    // Child 0 of a row is not a board, so a row needs two children to hold one: a childCount of 1
    // is refused, 2 is enough.
    const Transform* boards = level.transform().Find(row);
    if (boards && boards->childCount() < 2)
      throw std::invalid_argument("SceneManager: level '" + level.name() + "' has no boards in '" +
                                  row + "'");
  }
}

}  // namespace

// Levels count from 1 and wrap around the list. With 5 templates, level 7 gives r = 2 and index 1;
// level 5 gives r = 0 and so the last index, 4.
int SceneManager::TemplateIndex(int curLevel, int count) {
  if (count <= 0) throw std::domain_error("SceneManager: the level list is empty");
  const int r = curLevel % count;  // truncating: the sign of curLevel
  const int index = r == 0 ? count - 1 : r - 1;
  if (index < 0)
    throw std::out_of_range("SceneManager: level " + std::to_string(curLevel) + " has no template");
  return index;
}

void SceneManager::CreateScene() {
  // The new level is checked first: a refused one leaves the old level in place.
  LevelManager& levels = LevelManager::Instance();
  const int index = TemplateIndex(levels.curLevel(), static_cast<int>(levels.Levels.size()));
  const GameObject* level = levels.Template(static_cast<std::size_t>(index));
  if (!level)
    throw MissingReferenceError("SceneManager: level template " + std::to_string(index) +
                                " is missing");
  RequireBoards(*level);

  if (GameObject* old = scene.get()) {
    Extend::Destory(*old, 0);
    // Cleared with the old level, so that no layout is bound if one of the checks below throws.
    sceneBehaviour = nullptr;
  }
  GameObject& instance = Extend::Instantiate(*level, glm::vec3(0), glm::vec3(0));
  scene = &instance;
  ++levelBuildCount;

  SceneBehaviour* layout = instance.GetComponent<SceneBehaviour>();
  if (!layout)
    throw MissingReferenceError("SceneManager: level '" + level->name() +
                                "' has no SceneBehaviour");
  // Must be set before BuildItem(way), which requires it. The three anchor lists must be renewed
  // before it too, or parking would walk the anchors of the destroyed level.
  sceneBehaviour = layout;
  MorePoints = SceneBehaviour::GetTransforms(layout->More.Require());
  LessPoints = SceneBehaviour::GetTransforms(layout->Less.Require());
  CoinPoints = SceneBehaviour::GetTransforms(layout->Coin.Require());

  const Enum::Way way = Data::Config::DefaultWay();
  BuildItem(way);
  // Passing false keeps coins out of objectBehaviours: LevelChange never restyles them, and a
  // later BuildItem(way) leaves them where they are.
  BuildItem(CoinPoints, Items.at(0).Require(), false);
  // Reads the counts BuildItem(way) has just stored, so it cannot move above that call.
  ReserveOtherWay(way);
  ReadyForPlay(instance);
  ObjectPool::Instance().ReadyForPlay();

  GameObject* runner = gameObject().scene().FindWithTag("Player");
  if (!runner) throw MissingReferenceError("SceneManager: no object is tagged 'Player'");
  Transform* carrier = runner->transform().parent();
  auto* follower = carrier ? carrier->gameObject().GetComponent<Platform::PathFollower>() : nullptr;
  if (!follower)
    throw MissingReferenceError("SceneManager: the runner's parent has no PathFollower");
  auto* path = instance.GetComponent<Platform::SplinePath>();
  if (!path)
    throw MissingReferenceError("SceneManager: level '" + level->name() + "' has no SplinePath");
  follower->SetPath(path);
}

void SceneManager::ReadyForPlay(GameObject& level) {
  // The parts switched on in play (the finish of the chosen way) get their volumes now.
  if (Platform::Engine* engine = Platform::Engine::CurrentOrNull())
    if (auto* physics = engine->Find<Platform::PhysicsWorld>()) physics->MakeVolumes(level);
  // Both lists share the same per-depth storage. They are parked one after the other, and reserve
  // never shrinks, so each depth ends up with room for the larger need.
  ReserveGroups(MorePoints, 0);
  ReserveGroups(LessPoints, 0);
  // A board touched blinks in a material of its own.
  for (const char* row : {"FlyGO/FlyMul", "SwimGO/SwimMul"})
    if (Transform* boards = level.transform().Find(row))
      for (auto* renderer :
           boards->gameObject().GetComponentsInChildren<Platform::MeshRenderer>(true))
        renderer->ReadyOwnMaterial();
}

void SceneManager::ReserveGroups(const Anchors& anchors, std::size_t depth) {
  for (std::size_t i = 1; i < anchors.size(); ++i) {
    const Transform* entry = anchors[i].get();
    if (!entry || entry->childCount() <= 1) continue;
    // Depth grows by one per call, so a single added list is enough to make groups_[depth] valid.
    if (groups_.size() <= depth) groups_.emplace_back();
    // Twice what the group holds now, switched-off parts included: room for the other way's
    // pickups when the gate lays them out.
    const std::size_t room =
        2 * entry->gameObject().GetComponentsInChildren<Transform>(true).size();
    groups_[depth].reserve(room);
    SceneBehaviour::ReserveTransforms(room);
    // A local list, because the walk recurses while reading it; the kept lists only gain capacity
    // here and stay empty.
    Anchors group;
    SceneBehaviour::GetTransforms(*entry, group);
    ReserveGroups(group, depth + 1);
  }
}

void SceneManager::BuildItem(Enum::Way way) {
  SceneBehaviour& layout = sceneBehaviour.Require();
  layout.ActiveDoors();
  // Parking comes before taking, so the copies just released can serve this lay-out. The
  // registered behaviours are then dropped, since they belong to parked pickups.
  DestoryItem(MorePoints);
  DestoryItem(LessPoints);
  objectBehaviours.clear();

  const bool swim = way == Enum::Way::Swim;
  const GameObject& more = Items.at(swim ? 1 : 2).Require();
  const GameObject& less = Items.at(swim ? 2 : 1).Require();
  placedMore_ = BuildItem(MorePoints, more, true);
  placedLess_ = BuildItem(LessPoints, less, true);
  Water.Require().SetActive(swim);

  SceneBehaviour::GetTransforms(layout.Doors.Require(), doors_);
  for (std::size_t i = 1; i < doors_.size(); ++i) {
    const Transform* entry = doors_[i].get();
    if (!entry) continue;
    entry->gameObject().GetComponentsInChildren(gates_);
    for (ObjectBehaviour* gate : gates_) {
      // Gates join the same list as the pickups, so one LevelChange call reaches both; stage 0
      // gives them their starting look.
      objectBehaviours.emplace_back(gate);
      gate->LevelChange(0);
    }
  }

  layout.ActiveEnd(way);
  layout.DoorColor();
  // Raised last, so whoever watches the count sees a change only once pickups, gates and finish
  // are all in place.
  ++layoutCount;
}

void SceneManager::ReserveOtherWay(Enum::Way laidOut) {
  // The gate's lay-out parks every pickup first, then takes: each pickup needs as many
  // instances as the larger of its two counts.
  const bool swim = laidOut == Enum::Way::Swim;
  const std::size_t inPlayOfOne = swim ? placedMore_ : placedLess_;  // Items[1]
  const std::size_t inPlayOfTwo = swim ? placedLess_ : placedMore_;  // Items[2]
  ObjectPool& pool = ObjectPool::Instance();
  if (inPlayOfTwo > inPlayOfOne) pool.Reserve(Items.at(1).Require(), inPlayOfTwo - inPlayOfOne);
  // Example: a Swim lay-out with 12 More and 8 Less pickups has 12 copies of Items[1] and 8 of
  // Items[2] in play. Fly needs 12 of Items[2], so 4 more are reserved. Equal counts reserve
  // nothing.
  if (inPlayOfOne > inPlayOfTwo) pool.Reserve(Items.at(2).Require(), inPlayOfOne - inPlayOfTwo);
}

std::size_t SceneManager::BuildItem(const Anchors& anchors, const GameObject& obj,
                                    bool isItemBehaviour) {
  ObjectPool& pool = ObjectPool::Instance();
  std::size_t placed = 0;
  for (std::size_t i = 1; i < anchors.size(); ++i) {
    Transform& entry = anchors[i].Require();
    if (entry.childCount() > 1) continue;  // a group node holding several anchors

    GameObject* taken = pool.CreateGameObject(obj);
    if (!taken)
      throw MissingReferenceError("SceneManager: no copy of '" + obj.name() + "' could be made");
    // The copy becomes the anchor's child, which is how DestoryItem finds it again: an anchor with
    // exactly one child is taken to hold a pickup.
    Extend::SetParent(*taken, entry);
    taken->transform().SetPosition(entry.position());
    taken->transform().SetLocalRotation(obj.transform().rotation());

    ObjectBehaviour* behaviour = taken->GetComponent<ObjectBehaviour>();
    if (!behaviour)
      throw MissingReferenceError("SceneManager: '" + obj.name() + "' has no ObjectBehaviour");
    if (isItemBehaviour) {
      objectBehaviours.emplace_back(behaviour);
      behaviour->LevelChange(0);
    }
    behaviour->ShowItem();
    ++placed;
  }
  return placed;
}

void SceneManager::DestoryItem() {
  DestoryItem(MorePoints);
  DestoryItem(LessPoints);
}

void SceneManager::DestoryItem(const Anchors& anchors) {
  ObjectPool& pool = ObjectPool::Instance();
  for (std::size_t i = 1; i < anchors.size(); ++i) {
    Transform* entry = anchors[i].get();
    // Parts of a pickup parked earlier in this pass are no anchors: leave them whole.
    if (!entry || !entry->gameObject().activeInHierarchy()) continue;
    if (entry->childCount() == 0) continue;
    if (entry->childCount() == 1) {
      // Only the child goes back to the pool; the anchor stays for the next lay-out.
      pool.DestoryGameObject(entry->GetChild(0).gameObject());
    } else {
      if (groups_.size() <= groupDepth_) groups_.emplace_back();
      Anchors& group = groups_[groupDepth_];
      SceneBehaviour::GetTransforms(*entry, group);
      // The nested call must use the next list, because this one is still being walked. The depth
      // is restored afterwards so that sibling groups reuse the same list.
      ++groupDepth_;
      DestoryItem(group);
      --groupDepth_;
    }
  }
}

// Turns pixels into a fraction of the screen measured from its centre, then scales by the canvas
// size. On a 1000 x 2000 screen, pixel (750, 500) gives (0.25, -0.25), which on a 1080 x 1920
// canvas is (270, -480).
glm::vec2 SceneManager::WorldToUGUI(const glm::vec3& position) const {
  const glm::vec3 p = mainCamera.Require().WorldToScreenPoint(position);
  const Platform::Screen& screen = Platform::Screen::Current();
  const glm::vec2 s(static_cast<float>(screen.width()), static_cast<float>(screen.height()));
  const glm::vec2 q((p.x - s.x / 2) / s.x, (p.y - s.y / 2) / s.y);
  return q * canvasRectTransform.Require().sizeDelta();
}

void SceneManager::LevelChange(int level) {
  // Widened before taking the absolute value, since the lowest int has no positive counterpart: -3
  // becomes stage 3, and INT_MIN is capped at INT32_MAX.
  const int stage = static_cast<int>(std::min<long long>(std::llabs(level), INT32_MAX));
  for (const auto& entry : objectBehaviours)
    if (ObjectBehaviour* b = entry.get()) b->LevelChange(stage);
}

}  // namespace Quorvel::Manager
