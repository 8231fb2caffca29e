#pragma once
// Scene: owns scene objects and runs their components' lifecycle.
//
// A scene that runs the lifecycle is the game's world; one that does not holds prefab
// templates for the asset store (its objects never get a creation step). One lifecycle scene
// is the active scene, where GameObject::Create and Instantiate put new objects.
//
// Destruction is deferred: Destroy() marks a target and the scene carries it out in
// FlushDestroyed() at the end of the frame (or once a delay has run out); from then on every
// Ref to the target reads as empty.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

class Gizmos;

class Scene {
 public:
  explicit Scene(bool runsLifecycle = true);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene new objects go to. Throws std::logic_error when there is none.
  static Scene& Active();
  static Scene* ActiveOrNull();
  void MakeActive();

  bool runsLifecycle() const { return runsLifecycle_; }

  GameObject& CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
  const std::vector<GameObject*>& roots() const { return roots_; }
  std::size_t objectCount() const { return objects_.size(); }

  // Lookups over active objects, in hierarchy order (roots in order, depth-first).
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
  // By name; a name with "/" is a path from a root object.
  GameObject* Find(std::string_view name) const;
  template <class T>
  T* FindObjectOfType() const {
    for (GameObject* root : roots_)
      if (T* c = root->GetComponentInChildren<T>()) return c;
    return nullptr;
  }

  // Deferred destruction of an object (with its children) or of one component.
  void Destroy(GameObject& object, float delaySeconds = 0);
  void Destroy(Component& component, float delaySeconds = 0);
  // At once, for tear-down and tests; never from inside a frame's steps.
  void DestroyImmediate(GameObject& object);
  // Marks a root object (or the root above an object) to be kept by UnloadAll.
  void KeepAlive(GameObject& object);
  // Destroys every root object not kept alive (a scene change).
  void UnloadAll();

  // While building a tree (prefab reading, Instantiate) creation steps wait; Created() then
  // runs them depth-first, each only if its object is active in the hierarchy at its turn.
  void BeginBuild() { ++building_; }
  void EndBuild() { --building_; }
  void Created(GameObject& root);

  // The gizmo pass over every active, enabled component, in hierarchy order.
  void DrawGizmos(Gizmos& gizmos);

  // Frame steps, in the order the engine calls them.
  void RunStartSteps();
  void RunUpdateSteps();
  void FlushDestroyed(float deltaSeconds);

  // Used by GameObject and Transform; not for game code.
  void OnComponentAttached(Component& component);
  void OnActiveChanged(GameObject& object);
  void Reparent(Transform& child, Transform* parent);

 private:
  struct PendingDestroy {
    RefBase target;
    float remaining;
  };

  // Brings the subtree's flags and steps in line with its activity: creation and enable
  // steps where it became active, disable steps where it stopped being active.
  void Sync(GameObject& object, bool parentActive);
  void Create(Component& component);
  void Enable(Component& component);
  void Disable(Component& component);
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  void RunDestructionSteps(GameObject& object);
  void DeleteTree(GameObject& object);
  void ForgetUpdate(Component& component);
  void DetachFromParent(GameObject& object);
  template <class Fn>
  void Guarded(Component& component, const char* step, Fn&& fn);

  bool runsLifecycle_;
  int building_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;  // unordered; each knows its slot
  std::vector<GameObject*> roots_;                    // in order
  std::vector<Component*> updateList_;                // creation order; nullptr when gone
  std::vector<RefBase> pendingStart_;
  std::vector<PendingDestroy> pendingDestroy_;
  std::vector<Transform*> syncChildren_;  // Sync's copies of child lists, innermost last
  bool updateListHasHoles_ = false;
};

}  // namespace Quorvel::Platform
