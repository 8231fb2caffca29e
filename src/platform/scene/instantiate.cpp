/*
 * Clones an object tree in two passes. The first creates each object and component and records
 * which old id became which new id; the second copies fields, and has to wait because a field may
 * refer to an object cloned later in the walk. Placement is set while the scene is still in build
 * mode, so the clone's creation steps run afterwards and see its final position and parent.
 */
#include "platform/scene/instantiate.h"

#include <stdexcept>
#include <unordered_map>

#include "platform/scene/field_copy.h"
#include "platform/scene/scene.h"

namespace Quorvel::Platform {
namespace {

// Puts the index in the high half and the generation in the low half: index 3, generation 2
// becomes 0x300000002, or 1 (2 ^ 3) after folding into 32 bits.
struct IdHash {
  std::size_t operator()(ObjectId id) const {
    const std::uint64_t both = (static_cast<std::uint64_t>(id.index) << 32) ^ id.generation;
    // A 32-bit size_t (WebAssembly) keeps both halves.
    if constexpr (sizeof(std::size_t) < sizeof both)
      return static_cast<std::size_t>(both ^ (both >> 32));
    return static_cast<std::size_t>(both);
  }
};
using IdMap = std::unordered_map<ObjectId, ObjectId, IdHash>;

struct Pair {
  Component* source;
  Component* clone;
};

GameObject& CloneObject(const GameObject& original, Scene& scene, Transform* parent, IdMap& map,
                        std::vector<Pair>& pairs) {
  GameObject& clone = scene.CreateObject(original.name(), parent);
  clone.SetTag(original.tag());
  clone.SetLayer(original.layer());
  clone.SetActive(original.activeSelf());
  map[original.id()] = clone.id();
  map[original.transform().id()] = clone.transform().id();
  pairs.push_back({&original.transform(), &clone.transform()});
  // Starts at 1 because component 0 is the Transform, which the clone already has and which is
  // paired above.
  for (std::size_t i = 1; i < original.components().size(); ++i) {
    Component& source = *original.components()[i];
    Component& copy = clone.Attach(source.MakeSameType());
    copy.SetEnabled(source.enabled());
    map[source.id()] = copy.id();
    pairs.push_back({&source, &copy});
  }
  for (Transform* child : original.transform().children())
    CloneObject(child->gameObject(), scene, &clone.transform(), map, pairs);
  return clone;
}

}  // namespace

GameObject& CloneTree(const GameObject& original, Scene& scene) {
  IdMap map;
  std::vector<Pair> pairs;
  GameObject& clone = CloneObject(original, scene, nullptr, map, pairs);
  // An empty id is not in the map either, so an unset reference stays unset.
  const RefRemap remap = [&](ObjectId id) {
    auto it = map.find(id);
    return it == map.end() ? id : it->second;
  };
  try {
    for (const Pair& p : pairs) CopyFields(*p.source, *p.clone, remap);
  } catch (...) {
    scene.DestroyImmediate(clone);
    throw;
  }
  // Waits until all fields are copied, so a component reacting here finds the rest of the clone
  // filled in too.
  for (const Pair& p : pairs) p.clone->NotifyFieldsLoaded();
  return clone;
}

namespace {

GameObject& Finish(GameObject& clone, const GameObject& original, Scene& scene) {
  clone.SetName(original.name() + "(Clone)");
  // Build mode has to end first: Sync, reached through Created, skips creation steps while the
  // build counter is above zero.
  scene.EndBuild();
  scene.Created(clone);
  return clone;
}

}  // namespace

GameObject& Instantiate(const GameObject& original) {
  return Instantiate(original, original.transform().position(), original.transform().rotation());
}

GameObject& Instantiate(const GameObject& original, const glm::vec3& position,
                        const glm::quat& rotation) {
  Scene& scene = Scene::Active();
  scene.BeginBuild();
  GameObject* clone = nullptr;
  try {
    clone = &CloneTree(original, scene);
  } catch (...) {
    scene.EndBuild();
    throw;
  }
  clone->transform().SetPositionAndRotation(position, rotation);
  return Finish(*clone, original, scene);
}

GameObject& Instantiate(const GameObject& original, Transform& parent) {
  Scene& scene = Scene::Active();
  // Checked before BeginBuild, so this throw leaves the build counter balanced.
  if (&parent.gameObject().scene() != &scene)
    throw std::invalid_argument("Instantiate: the parent '" + parent.gameObject().name() +
                                "' is not in the active scene");
  scene.BeginBuild();
  GameObject* clone = nullptr;
  try {
    clone = &CloneTree(original, scene);
  } catch (...) {
    scene.EndBuild();
    throw;
  }
  clone->transform().SetParent(&parent, false);
  return Finish(*clone, original, scene);
}

}  // namespace Quorvel::Platform
