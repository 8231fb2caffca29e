#include "world/object_pool.h"

#include <algorithm>
#include <exception>

#include "core/extend.h"
#include "core/stack_trace.h"
#include "platform/kernel/engine.h"
#include "platform/tween/tween_manager.h"

namespace Quorvel::Manager {

using Platform::GameObject;
using Platform::Transform;
using Util::Tools::Extend;

std::string_view ObjectPool::KeyOf(std::string_view instanceName) {
  const std::size_t paren = instanceName.find('(');
  return paren == std::string_view::npos ? instanceName : instanceName.substr(0, paren);
}

GameObject* ObjectPool::CreateGameObject(const GameObject& obj) {
  const std::string& key = obj.name();
  if (auto it = objectPoolDic_.find(key); it != objectPoolDic_.end()) {
    Queue& q = it->second;
    for (std::size_t pass = 0, count = q.size(); pass < count; ++pass) {
      Platform::Ref<GameObject> front = q.front();
      q.pop_front();
      GameObject* instance = front.get();
      // An instance destroyed by someone else while it was queued can never be handed out
      // again; it just leaves the queue.
      if (!instance) continue;
      if (!instance->activeSelf()) {
        instance->SetActive(true);
        return instance;
      }
      q.push_back(front);
    }
  }
  try {
    GameObject& copy = Extend::Instantiate(obj);
    objectPoolDic_[copy.name()] = Queue();
    NoteCopy(KeyOf(copy.name()), copy);
    return &copy;
  } catch (const std::exception& e) {
    Platform::Log::Error("CreateError[" + key + "] => " +
                         Util::Tools::FullErrorText(e, Util::Tools::CurrentStackTrace()));
    return nullptr;
  }
}

void ObjectPool::DestoryGameObject(GameObject& obj) {
  const std::string_view key = KeyOf(obj.name());
  // Parking twice must not queue twice: a stale second entry would be switched off again by
  // DestoryAll after the instance was handed out to a new level.
  auto found = objectPoolDic_.find(key);
  if (found == objectPoolDic_.end()) found = objectPoolDic_.try_emplace(std::string(key)).first;
  Queue& q = found->second;
  const auto queued = [&obj](const Platform::Ref<GameObject>& entry) {
    return entry.get() == &obj;
  };
  if (std::none_of(q.begin(), q.end(), queued)) q.push_back(&obj);
  // A parked instance is out of play: what animated it must not go on (an endless tween
  // would outlive every level) nor move it when it is handed out again.
  if (Platform::Engine* engine = Platform::Engine::CurrentOrNull())
    if (auto* tweens = engine->Find<Platform::TweenManager>()) tweens->KillOwnedByTree(obj);
  obj.SetActive(false);
  Extend::SetParent(obj, HolderFor(key));
}

Transform& ObjectPool::HolderFor(std::string_view key) {
  if (Transform* holder = transform().Find(key)) return *holder;
  GameObject& made = gameObject().scene().CreateObject(std::string(key), &transform());
  return made.transform();
}

void ObjectPool::Reserve(const GameObject& obj, std::size_t idle) {
  std::size_t waiting = 0;
  if (auto it = objectPoolDic_.find(obj.name()); it != objectPoolDic_.end())
    for (const auto& entry : it->second)
      if (const GameObject* instance = entry.get(); instance && !instance->activeSelf()) ++waiting;
  for (; waiting < idle; ++waiting) {
    GameObject& copy = Extend::Instantiate(obj);
    NoteCopy(KeyOf(copy.name()), copy);
    DestoryGameObject(copy);
  }
}

void ObjectPool::NoteCopy(std::string_view key, GameObject& copy) {
  auto found = copies_.find(key);
  if (found == copies_.end()) found = copies_.try_emplace(std::string(key)).first;
  found->second.emplace_back(&copy);
}

void ObjectPool::ReadyForPlay() {
  for (auto& [key, made] : copies_) {
    std::erase_if(made, [](const Platform::Ref<GameObject>& c) { return !c.get(); });
    if (made.empty()) continue;
    auto found = objectPoolDic_.find(key);
    if (found == objectPoolDic_.end()) found = objectPoolDic_.try_emplace(key).first;
    // Room for every instance alive, and for the dead ones still queued (they leave when reached).
    found->second.reserve(made.size() + found->second.size());
    HolderFor(key).ReserveChildren(made.size());
  }
}

void ObjectPool::ResetGameObject(const std::string& key, Transform& parent) {
  Queue& q = objectPoolDic_.at(key);
  while (!q.empty()) {
    Platform::Ref<GameObject> front = q.front();
    q.pop_front();
    if (GameObject* instance = front.get()) {
      instance->SetActive(true);
      Extend::SetParent(*instance, parent);
    }
  }
}

void ObjectPool::ResetGameObject() {
  for (auto& [key, q] : objectPoolDic_)
    for (auto& entry : q)
      if (GameObject* instance = entry.get()) instance->SetActive(true);
}

void ObjectPool::DestoryAll() {
  for (auto& [key, q] : objectPoolDic_)
    for (auto& entry : q)
      if (GameObject* instance = entry.get()) instance->SetActive(false);
}

void ObjectPool::ClearAll() {
  for (auto& [key, q] : objectPoolDic_) {
    while (!q.empty()) {
      if (GameObject* instance = q.front().get()) Extend::Destory(*instance);
      q.pop_front();
    }
  }
}

}  // namespace Quorvel::Manager
