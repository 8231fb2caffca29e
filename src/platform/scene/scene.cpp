/*
 * Runs the component lifecycle over a tree of owned objects. Sync is the centre: activity changes,
 * re-parenting and finished builds go through it, and it calls Create, Enable or Disable where a
 * component's state no longer matches its object's activity. Create and Enable queue components
 * for RunStartSteps, and RunUpdateSteps calls only those that have started. Destruction requests
 * wait in a list until FlushDestroyed, which runs the destruction steps of a whole tree before
 * deleting any of it, then closes the gaps this left in the update list.
 */
#include "platform/scene/scene.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "platform/log/assert.h"
#include "platform/log/log.h"

namespace Quorvel::Platform {
namespace {

Scene* gActive = nullptr;

// Visits parents before children. A false result from `visit` skips only that object's subtree;
// the walk still goes on to its siblings, which is why the single-result lookups also test
// `found`.
void ForEachActiveDepthFirst(GameObject& object, const auto& visit) {
  if (!object.activeInHierarchy()) return;
  if (!visit(object)) return;
  for (Transform* child : object.transform().children())
    ForEachActiveDepthFirst(child->gameObject(), visit);
}

}  // namespace

Scene::Scene(bool runsLifecycle) : runsLifecycle_(runsLifecycle) {
  if (runsLifecycle_ && !gActive) gActive = this;
}

Scene::~Scene() {
  while (!roots_.empty()) DestroyNow(*roots_.back());
  // Cleared after the objects are gone, so their destruction steps can still call Active().
  if (gActive == this) gActive = nullptr;
}

Scene& Scene::Active() {
  if (!gActive) throw std::logic_error("no active scene: start the engine (or make a Scene) first");
  return *gActive;
}

Scene* Scene::ActiveOrNull() { return gActive; }

void Scene::MakeActive() {
  QUORVEL_ASSERT(runsLifecycle_, "a template scene cannot be the active scene");
  gActive = this;
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  std::unique_ptr<GameObject> created(new GameObject(*this, std::move(name)));
  GameObject& object = *created;
  object.sceneSlot_ = objects_.size();
  objects_.push_back(std::move(created));
  // Listed as a root even when a parent is given, since Reparent detaches a parentless object by
  // taking it out of `roots_`.
  roots_.push_back(&object);
  if (parent) object.transform().SetParent(parent, false);
  return object;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  for (GameObject* root : roots_) {
    ForEachActiveDepthFirst(*root, [&](GameObject& o) {
      if (!found && o.CompareTag(tag)) found = &o;
      return !found;
    });
    if (found) break;
  }
  return found;
}

std::vector<GameObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> found;
  for (GameObject* root : roots_)
    ForEachActiveDepthFirst(*root, [&](GameObject& o) {
      if (o.CompareTag(tag)) found.push_back(&o);
      return true;
    });
  return found;
}

GameObject* Scene::Find(std::string_view name) const {
  // For "Level/Door/Handle" the root name is "Level" and "Door/Handle" is looked up below it.
  // Several roots may share a name, so a miss moves on to the next one.
  if (const std::size_t slash = name.find('/'); slash != std::string_view::npos) {
    const std::string_view rootName = name.substr(0, slash);
    for (GameObject* root : roots_) {
      if (root->name() != rootName || !root->activeInHierarchy()) continue;
      Transform* t = root->transform().Find(name.substr(slash + 1));
      if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
  }
  GameObject* found = nullptr;
  for (GameObject* root : roots_) {
    ForEachActiveDepthFirst(*root, [&](GameObject& o) {
      if (!found && o.name() == name) found = &o;
      return !found;
    });
    if (found) break;
  }
  return found;
}

void Scene::Destroy(GameObject& object, float delaySeconds) {
  if (&object.scene() != this)
    throw std::invalid_argument("Destroy: '" + object.name() + "' belongs to another scene");
  RefBase target;
  target.Reset(object.id());
  pendingDestroy_.push_back({target, std::max(0.0f, delaySeconds)});
}

void Scene::Destroy(Component& component, float delaySeconds) {
  if (dynamic_cast<Transform*>(&component))
    throw std::invalid_argument("Destroy: the Transform of '" + component.gameObject().name() +
                                "' cannot be destroyed on its own; destroy the object");
  RefBase target;
  target.Reset(component.id());
  pendingDestroy_.push_back({target, std::max(0.0f, delaySeconds)});
}

void Scene::DestroyImmediate(GameObject& object) { DestroyNow(object); }

void Scene::KeepAlive(GameObject& object) {
  object.transform().root().gameObject().keepAlive_ = true;
}

void Scene::UnloadAll() {
  const std::vector<GameObject*> roots = roots_;
  for (GameObject* root : roots)
    if (!root->keepAlive()) DestroyNow(*root);
}

void Scene::Created(GameObject& root) {
  Transform* parent = root.transform().parent();
  Sync(root, parent ? parent->gameObject().activeInHierarchy() : true);
}

// ---- lifecycle ----------------------------------------------------------------------------

template <class Fn>
void Scene::Guarded(Component& component, const char* step, Fn&& fn) {
  // An exception derived from std::exception is logged and stays within the one step, so the
  // remaining components still get theirs.
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(fmt::format("{} of {} on '{}' failed: {}", step, component.TypeName(),
                           component.gameObject().name(), e.what()));
  }
}

void Scene::OnComponentAttached(Component& component) {
  component.hasUpdate_ = component.HasUpdateStep();
  GameObject& object = component.gameObject();
  if (!runsLifecycle_ || building_ > 0 || !object.activeInHierarchy()) return;
  Create(component);
  if (component.enabled_ && object.activeInHierarchy() && !object.destroyed_) Enable(component);
}

void Scene::OnActiveChanged(GameObject& object) {
  Transform* parent = object.transform().parent();
  Sync(object, parent ? parent->gameObject().activeInHierarchy() : true);
}

// Compares the wanted state with `created_` and `enabledCalled_`, so a component already in the
// right state gets no second call. In build mode or a template scene the activity flags are still
// updated, but no component is created, and without `created_` none is enabled.
void Scene::Sync(GameObject& object, bool parentActive) {
  const bool active = object.activeSelf_ && parentActive && !object.destroyed_;
  object.activeInHierarchy_ = active;
  const bool steps = runsLifecycle_ && building_ == 0;
  // By index: a step may add components to this object.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (object.activeInHierarchy_) {
      if (!c.created_ && steps) Create(c);
      // A creation step may have switched the object off again.
      if (!object.activeInHierarchy_) break;
      if (c.created_ && c.enabled_ && !c.enabledCalled_)
        Enable(c);
      else if (c.enabledCalled_ && !c.enabled_)
        Disable(c);
    } else if (c.enabledCalled_) {
      Disable(c);
    }
  }
  // A copy, as steps may re-parent children: kept on a stack shared by the nested calls
  // (each leaves it as it found it), so switching a tree on or off allocates nothing.
  const std::size_t first = syncChildren_.size();
  const std::vector<Transform*>& children = object.transform().children();
  syncChildren_.insert(syncChildren_.end(), children.begin(), children.end());
  const std::size_t end = syncChildren_.size();
  for (std::size_t i = first; i < end; ++i) {
    // Read by index, since nested calls may grow the stack and move its storage. A child that a
    // step has moved to another parent is skipped below.
    Transform* child = syncChildren_[i];
    if (child->parent() == &object.transform())
      Sync(child->gameObject(), object.activeInHierarchy_);
  }
  syncChildren_.resize(first);
}

// Sets `created_` before OnCreate, so a Sync triggered from inside that step does not create the
// component twice.
void Scene::Create(Component& component) {
  component.created_ = true;
  if (component.hasUpdate_) {
    component.updateSlot_ = static_cast<std::uint32_t>(updateList_.size());
    updateList_.push_back(&component);
  }
  RefBase ref;
  ref.Reset(component.id());
  pendingStart_.push_back(ref);
  Guarded(component, "OnCreate", [&] { component.OnCreate(); });
}

void Scene::Enable(Component& component) {
  component.enabledCalled_ = true;
  if (!component.started_) {
    RefBase ref;
    ref.Reset(component.id());
    pendingStart_.push_back(ref);
  }
  Guarded(component, "OnEnable", [&] { component.OnEnable(); });
}

void Scene::Disable(Component& component) {
  component.enabledCalled_ = false;
  Guarded(component, "OnDisable", [&] { component.OnDisable(); });
}

// Works on the entries present at the start and packs those still due to the front. With 5
// entries, 1 kept and 2 added meanwhile, entries 5 and 6 move to 1 and 2 and the list shrinks to
// 3.
void Scene::RunStartSteps() {
  const std::size_t count = pendingStart_.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto* c = static_cast<Component*>(pendingStart_[i].object());
    if (!c || c->started_) continue;
    if (c->gameObject().destroyed_) continue;
    if (c->isActiveAndEnabled()) {
      c->started_ = true;
      Guarded(*c, "OnStart", [&] { c->OnStart(); });
    } else if (c->enabledCalled_) {
      pendingStart_[kept++] = pendingStart_[i];  // switched off again after enabling: still due
    }
    // An inactive one leaves the list; Enable puts it back when it first becomes active, so
    // parked and hidden objects cost nothing per frame.
  }
  // Components created by the start steps above wait for the next frame.
  const std::size_t added = pendingStart_.size() - count;
  for (std::size_t i = 0; i < added; ++i) pendingStart_[kept + i] = pendingStart_[count + i];
  pendingStart_.resize(kept + added);
}

void Scene::RunUpdateSteps() {
  const std::size_t count = updateList_.size();  // added this frame: next frame
  for (std::size_t i = 0; i < count; ++i) {
    // Null for a component destroyed since the last compaction; the gap stays so that the slots of
    // the others hold.
    Component* c = updateList_[i];
    if (c && c->started_ && c->enabled_ && c->gameObject_->activeInHierarchy_ &&
        !c->gameObject_->destroyed_)
      Guarded(*c, "OnUpdate", [&] { c->OnUpdate(); });
  }
}

void Scene::FlushDestroyed(float deltaSeconds) {
  // Delays are reduced once per call, outside the loop: a zero-delay request made by a destruction
  // step is due in the next pass, while one made with 0.5 s keeps it all until the next call.
  for (PendingDestroy& p : pendingDestroy_) p.remaining -= deltaSeconds;
  // Destruction steps may ask for more destruction; what is due goes in this same frame.
  for (;;) {
    // Gathered first, since destruction steps may add to `pendingDestroy_`. A target already gone,
    // such as the child of a parent earlier in `due`, resolves to null and fails both casts.
    std::vector<RefBase> due;
    std::erase_if(pendingDestroy_, [&](const PendingDestroy& p) {
      if (!p.target.object()) return true;
      if (p.remaining > 0) return false;
      due.push_back(p.target);
      return true;
    });
    if (due.empty()) break;
    for (const RefBase& target : due) {
      Object* o = target.object();
      if (auto* object = dynamic_cast<GameObject*>(o))
        DestroyNow(*object);
      else if (auto* component = dynamic_cast<Component*>(o))
        DestroyNow(*component);
    }
  }
  if (updateListHasHoles_) {
    std::erase(updateList_, nullptr);
    // Packing moves components forward, so their stored slots have to be rewritten or ForgetUpdate
    // would clear the wrong entry.
    for (std::size_t i = 0; i < updateList_.size(); ++i)
      updateList_[i]->updateSlot_ = static_cast<std::uint32_t>(i);
    updateListHasHoles_ = false;
  }
}

void Scene::DestroyNow(GameObject& object) {
  if (object.destroyed_) return;
  RunDestructionSteps(object);
  DetachFromParent(object);
  DeleteTree(object);
}

void Scene::DestroyNow(Component& component) {
  GameObject& object = component.gameObject();
  if (object.destroyed_) return;
  if (component.enabledCalled_) Disable(component);
  if (component.created_) Guarded(component, "OnDestroy", [&] { component.OnDestroy(); });
  // Has to precede the erase, which deletes the component and would leave a dangling pointer in
  // `updateList_`.
  ForgetUpdate(component);
  std::erase_if(object.components_, [&](const auto& c) { return c.get() == &component; });
}

void Scene::RunDestructionSteps(GameObject& object) {
  // Set first, so a step that asks to destroy this object again returns at once from DestroyNow,
  // and Sync treats the object as inactive.
  object.destroyed_ = true;
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.enabledCalled_) Disable(c);
    if (c.created_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    ForgetUpdate(c);
  }
  object.activeInHierarchy_ = false;
  const std::vector<Transform*> children = object.transform().children();
  for (Transform* child : children) RunDestructionSteps(child->gameObject());
}

// Leaves a null instead of erasing, so the other components' slots stay valid. UINT32_MAX means
// the component is not listed, which makes a second call do nothing.
void Scene::ForgetUpdate(Component& component) {
  if (component.updateSlot_ == UINT32_MAX) return;
  updateList_[component.updateSlot_] = nullptr;
  component.updateSlot_ = UINT32_MAX;
  updateListHasHoles_ = true;
}

void Scene::DetachFromParent(GameObject& object) {
  Transform& t = object.transform();
  if (t.parent_) {
    std::erase(t.parent_->children_, &t);
    t.parent_ = nullptr;
  } else {
    std::erase(roots_, &object);
  }
}

void Scene::DeleteTree(GameObject& object) {
  std::vector<Transform*> children;
  children.swap(object.transform().children_);
  for (Transform* child : children) {
    child->parent_ = nullptr;
    DeleteTree(child->gameObject());
  }
  // Read after the children are deleted, as their removals may have moved this object. With 5
  // objects and slot 2, the last one moves from 4 to 2 and takes over that number before the pop.
  const std::size_t slot = object.sceneSlot_;
  if (slot != objects_.size() - 1) {
    std::swap(objects_[slot], objects_.back());
    objects_[slot]->sceneSlot_ = slot;
  }
  objects_.pop_back();  // deletes the object and its components
}

void Scene::Reparent(Transform& child, Transform* parent) {
  GameObject& object = child.gameObject();
  // Moving between two places of equal activity runs no steps; only a change calls Sync. The
  // object joins the end of its new sibling list.
  const bool wasActive = object.activeInHierarchy_;
  DetachFromParent(object);
  child.parent_ = parent;
  if (parent)
    parent->children_.push_back(&child);
  else
    roots_.push_back(&object);
  const bool nowActive = object.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  if (nowActive != wasActive) Sync(object, parent ? parent->gameObject().activeInHierarchy_ : true);
}

void Scene::DrawGizmos(Gizmos& gizmos) {
  for (GameObject* root : roots_)
    ForEachActiveDepthFirst(*root, [&](GameObject& o) {
      // Testing `created_` leaves out components still waiting for their creation step, and with
      // them those of a template scene.
      for (const auto& c : o.components())
        if (c->enabled() && c->created_)
          Guarded(*c, "OnDrawGizmos", [&] { c->OnDrawGizmos(gizmos); });
      return true;
    });
}

}  // namespace Quorvel::Platform
