#pragma once
// SceneBuilder: turns the JSON object trees of prefab and scene files into scene objects.
//
// An object:
//   { "name": "Runner", "tag": "Player", "layer": 0, "active": true,
//     "transform": { "position": [0,0,0], "rotation": [0,90,0], "scale": [1,1,1] },
//     "components": [ { "type": "PathFollower", "enabled": true, "speed": 5 }, ... ],
//     "children": [ ... ] }
// or a nested prefab, with the same keys as overrides plus field overrides on its parts:
//   { "prefab": "World/Gate", "name": "Gate1", "transform": {...},
//     "overrides": [ { "path": "Door", "type": "ChooseDoor", "point": -1 } ],
//     "children": [ ... ] }
// Component fields are the type's declared fields. A reference is null, an object path
// { "path": "Items/More" } (from the prefab's root; in a scene file the first segment names a
// root object), optionally with "type" to pick a component when the field is a component
// base type, or a prefab asset { "asset": "World/Coin" }. Asset fields are asset paths.
// Rotations are Euler angles in degrees; colours are [r,g,b,a] or "#RRGGBB[AA]".

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/scene/fields.h"
#include "platform/scene/scene.h"

namespace Quorvel::Platform {

class AssetStore;

class SceneBuilder {
 public:
  // `file` names the file in errors.
  SceneBuilder(AssetStore& store, Scene& scene, std::string file);

  // The deepest object tree the reader builds, in levels from a root (nested prefabs
  // included); deeper trees are refused, as the engine walks ancestors recursively.
  static constexpr int kMaxDepth = 100;

  // Builds one object tree (under `parent` when given). Call Finish once all are built.
  // `object` and everything in it must outlive Finish.
  GameObject& Build(const nlohmann::json& object, const std::string& pointer,
                    Transform* parent = nullptr);
  // Resolves the references collected while building. `roots` are what paths start from:
  // a prefab's single root (paths relative to it), or a scene's roots (first segment names one).
  void Finish(const std::vector<GameObject*>& roots, bool pathsFromSingleRoot);

 private:
  struct PendingRef {
    ObjectRefField field;
    const nlohmann::json* value;  // into the document being read: never copied
    std::string pointer;
  };

  [[noreturn]] void Fail(const std::string& pointer, const std::string& problem) const;
  void ReadCommon(GameObject& object, const nlohmann::json& json, const std::string& pointer);
  void ReadTransform(Transform& transform, const nlohmann::json& json, const std::string& pointer);
  void ReadComponent(GameObject& object, const nlohmann::json& json, const std::string& pointer);
  void ReadFields(Component& component, const nlohmann::json& json, const std::string& pointer,
                  std::initializer_list<std::string_view> reserved);
  void ReadValue(FieldRef field, const nlohmann::json& json, const std::string& pointer);
  void ApplyOverride(GameObject& root, const nlohmann::json& json, const std::string& pointer);

  AssetStore& store_;
  Scene& scene_;
  std::string file_;
  std::vector<PendingRef> refs_;
  std::vector<Component*> built_;  // told their fields are in once references resolve
};

}  // namespace Quorvel::Platform
