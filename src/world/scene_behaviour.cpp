/*
 * Resolves a level's parts once at creation and serves them through weakly held references that
 * are checked again at each use. Gates are handled in two steps, switching their groups on and
 * then refreshing their decorations, and the finish is set up by ActiveEnd, which also rebuilds
 * Positions. The static helpers gather descendants or measure an object and need no level
 * instance. Lists kept per thread let repeated gathers reuse their storage.
 */
#include "world/scene_behaviour.h"

#include <cmath>
#include <string>

#include "core/message/message_manager.h"
#include "platform/render/mesh_renderer.h"
#include "world/object_behaviour.h"

namespace Quorvel::Behaviour {

using Platform::GameObject;
using Platform::MissingReferenceError;
using Platform::Ref;
using Platform::Transform;

namespace {

Transform* FindPart(const Transform& root, std::string_view path) { return root.Find(path); }

// The item containers and Doors may be absent at creation without an error; a missing part is
// reported only when a method needs it.
Transform& RequirePart(const Ref<Transform>& part, const Transform& root, std::string_view what) {
  if (Transform* t = part.get()) return *t;
  throw MissingReferenceError("level '" + root.gameObject().name() + "' has no '" +
                              std::string(what) + "'");
}

GameObject& RequireFinish(const Ref<GameObject>& finish, const Transform& root,
                          std::string_view what) {
  if (GameObject* go = finish.get()) return *go;
  throw MissingReferenceError("level '" + root.gameObject().name() + "' has no '" +
                              std::string(what) + "'");
}

Transform& RequireRow(const GameObject& finish, std::string_view row) {
  if (Transform* t = finish.transform().Find(row)) return *t;
  throw MissingReferenceError("finish '" + finish.name() + "' has no '" + std::string(row) + "'");
}

}  // namespace

void SceneBehaviour::OnCreate() {
  const Transform& root = transform();
  More = FindPart(root, "Items/More");
  Less = FindPart(root, "Items/Less");
  Coin = FindPart(root, "Items/Coin");
  Doors = FindPart(root, "Doors");
  Transform* swim = FindPart(root, "SwimGO");
  Transform* fly = FindPart(root, "FlyGO");
  SwimGO = swim ? &swim->gameObject() : nullptr;
  FlyGO = fly ? &fly->gameObject() : nullptr;
  // Both finishes are mandatory, whichever way the run ends: a level lacking either one throws
  // during creation.
  RequireFinish(SwimGO, root, "SwimGO").SetActive(false);
  RequireFinish(FlyGO, root, "FlyGO").SetActive(false);
}

std::vector<Ref<Transform>> SceneBehaviour::GetTransforms(const Transform& container) {
  std::vector<Ref<Transform>> out;
  GetTransforms(container, out);
  return out;
}

namespace {
// Each thread has its own list, so ReserveTransforms helps only calls made on the same thread. The
// raw pointers in it are read right after a gather and not relied on later.
thread_local std::vector<Transform*> tFound;  // GetTransforms' kept list
}  // namespace

void SceneBehaviour::ReserveTransforms(std::size_t count) { tFound.reserve(count); }

void SceneBehaviour::GetTransforms(const Transform& container, std::vector<Ref<Transform>>& out) {
  std::vector<Transform*>& found = tFound;
  // `found` still holds the previous call's pointers, and the code relies on the gather replacing
  // them.
  container.gameObject().GetComponentsInChildren(found);
  out.clear();
  for (Transform* t : found) out.emplace_back(t);
}

std::vector<Ref<ObjectBehaviour>> SceneBehaviour::GetBehaviours(const Transform& container) {
  std::vector<Ref<ObjectBehaviour>> out;
  // Gathers into a fresh list and returns another, so unlike the two-argument GetTransforms this
  // allocates whenever it finds something.
  for (ObjectBehaviour* b : container.gameObject().GetComponentsInChildren<ObjectBehaviour>())
    out.emplace_back(b);
  return out;
}

void SceneBehaviour::ActiveDoors() {
  for (Transform* group : RequirePart(Doors, transform(), "Doors").children())
    group->gameObject().SetActive(true);
}

void SceneBehaviour::DoorColor() {
  // Kept lists: the gate's frame allocates nothing once they have grown.
  thread_local std::vector<ObjectBehaviour*> found;
  thread_local std::vector<Ref<ObjectBehaviour>> gates;
  // Only active descendants are gathered, so gate groups that are switched off must go through
  // ActiveDoors first or their gates keep their old look.
  RequirePart(Doors, transform(), "Doors").gameObject().GetComponentsInChildren(found);
  // Copied into references because ShowItem switches objects while the loop runs: a gate destroyed
  // before its turn then reads as null and is skipped.
  gates.assign(found.begin(), found.end());
  for (const auto& gate : gates)
    if (ObjectBehaviour* b = gate.get(); b && !b->ChooseDoor) b->ShowItem();
}

void SceneBehaviour::ActiveEnd(Enum::Way way) {
  // Emptied before any check, so a throw further down cannot leave the boards of an earlier finish
  // in the list.
  Positions.clear();
  GameObject& fly = RequireFinish(FlyGO, transform(), "FlyGO");
  GameObject& swim = RequireFinish(SwimGO, transform(), "SwimGO");
  const Transform& flyRow = RequireRow(fly, "FlyMul");

  // The axis comes from the fly row even for a swim finish, so that row needs at least three
  // children. Boards at z 10 and 14 give 4 and choose "z"; two boards both at z 10 give 0 and
  // choose "x".
  const float dz = std::abs(flyRow.GetChild(2).position().z - flyRow.GetChild(1).position().z);
  const bool alongZ = dz > 1.0f;
  // Sent before Positions is filled, so a listener that runs during the send would find the list
  // empty.
  Message::MessageManager::Instance().SendMsg(static_cast<int>(Enum::MessageType::GetForword),
                                              std::string(alongZ ? "z" : "x"));

  if (way == Enum::Way::Fly) {
    fly.SetActive(true);
    swim.SetActive(false);
    // Child 0 is left out, so Positions[0] belongs to child 1 and a row of six children yields
    // five entries.
    for (int i = 1; i < flyRow.childCount(); ++i) {
      const glm::vec3 p = flyRow.GetChild(i).position();
      Positions.push_back(alongZ ? p.z : p.x);
    }
  } else {
    fly.SetActive(false);
    swim.SetActive(true);
    const Transform& swimRow = RequireRow(swim, "SwimMul");
    // Swim boards are listed by height, whichever axis was sent above.
    for (int i = 1; i < swimRow.childCount(); ++i)
      Positions.push_back(swimRow.GetChild(i).position().y);
  }
}

void SceneBehaviour::PlayBXFX(Enum::Way way) {
  (way == Enum::Way::Fly ? SkyBXFX : SwimBXFX).Require().Play();
}

glm::vec3 SceneBehaviour::GOSize(const Transform& object) {
  const Transform& piece = object.GetChild(0);
  const auto* mesh = piece.gameObject().GetComponent<Platform::Renderer>();
  if (!mesh)
    throw MissingReferenceError("'" + piece.gameObject().name() + "' has no mesh to measure");
  // Multiplied per axis: bounds of (2, 1, 4) under a scale of (1, 1, 2) give (2, 1, 8). The scale
  // is that of `object`, not of the measured child, and `object` must have a child.
  return mesh->boundsSize() * object.lossyScale();
}

}  // namespace Quorvel::Behaviour
