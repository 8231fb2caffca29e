#pragma once
// ObjectPool: recycles the small objects a run places over and over (pickups, coins, coin
// icons). Parked instances wait inactive under a holder object named after their key, a
// direct child of the pool's own object; taking a template's copy hands back an idle parked
// instance before a new copy is made.
//
// Keys: a template is taken under its full name; an instance is parked under its name up
// to the first "(" (the whole name without one). Copies are named exactly like their
// template, so a template whose name has no "(" gets its own copies back.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/mono_singleton.h"
#include "platform/scene/component_registry.h"
#include "world/ring_queue.h"

namespace Quorvel::Manager {

class ObjectPool final : public MonoSingleton<ObjectPool> {
  QUORVEL_COMPONENT(ObjectPool)

 public:
  using Queue = RingQueue<Platform::Ref<Platform::GameObject>>;
  // Looked up by string_view as well, so parking an instance makes no key string.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Dictionary = std::unordered_map<std::string, Queue, KeyHash, std::equal_to<>>;

  // An idle parked instance switched on, else a new copy of `obj`; nullptr after a logged
  // failure to copy.
  Platform::GameObject* CreateGameObject(const Platform::GameObject& obj);
  // Parks `obj`: queued under its key (once: an instance already queued there is not queued
  // again), switched off, moved under the key's holder.
  void DestoryGameObject(Platform::GameObject& obj);
  // Hands every instance queued under `key` to `parent`, switched on; the queue ends empty.
  // Throws std::out_of_range for a key never bound.
  void ResetGameObject(const std::string& key, Platform::Transform& parent);
  // Switches every queued instance on, leaving it queued under its holder.
  void ResetGameObject();
  // Switches every queued instance off.
  void DestoryAll();
  // Destroys every queued instance (at the end of the frame); keys and holders stay.
  void ClearAll();
  // Makes parked copies of `obj` until at least `idle` of its instances wait switched off,
  // so that a later lay-out takes them instead of copying in play.
  void Reserve(const Platform::GameObject& obj, std::size_t idle);
  // Makes every key's holder and the room, in its queue and under its holder, for all of its
  // instances alive, so that parking any of them in play allocates nothing. Call once the
  // copies of a lay-out are made.
  void ReadyForPlay();

  // The key an instance parks under.
  static std::string_view KeyOf(std::string_view instanceName);

  const Dictionary& ObjectPoolDic() const { return objectPoolDic_; }

 private:
  Platform::Transform& HolderFor(std::string_view key);

  // Made a copy of under `key` (its instances, alive or not: ReadyForPlay forgets the dead).
  void NoteCopy(std::string_view key, Platform::GameObject& copy);

  Dictionary objectPoolDic_;
  std::unordered_map<std::string, std::vector<Platform::Ref<Platform::GameObject>>, KeyHash,
                     std::equal_to<>>
      copies_;
};

}  // namespace Quorvel::Manager
