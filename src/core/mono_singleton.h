#pragma once
// MonoSingleton<T>: the one registered copy of a scene manager component.
//
//     class GameManager : public MonoSingleton<GameManager> {
//       QUORVEL_COMPONENT(GameManager)
//      protected:
//       void OnCreate() override { MonoSingleton::OnCreate(); /* own set-up */ }
//     };
//
// The first copy created registers itself and is kept across scene loads; a later copy
// destroys its own scene object (at the end of the frame). Instance() with no live copy makes
// a scene object named "[T]" carrying a new T. The registered copy is held as a Ref, so a
// destroyed copy reads as empty by the engine's own liveness test.

#include <string>

#include "core/extend.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"

namespace Quorvel::Manager {

template <class T>
class MonoSingleton : public Platform::Component {
 public:
  MonoSingleton() = default;

  static T& Instance() {
    if (T* live = instance.get()) return *live;
    Platform::GameObject& go = Platform::GameObject::Create("[" + std::string(T::kTypeName) + "]");
    T& made = go.AddComponent<T>();
    // The creation step registers it; while a scene tree is being built that step waits, so
    // register here too (the step then finds itself registered and keeps the copy).
    if (!instance.get()) instance = &made;
    return made;
  }
  // The registered copy, or nullptr; never makes one (for observers such as the autoplay bot).
  static T* LiveInstance() { return instance.get(); }

 protected:
  void OnCreate() override {
    T* registered = instance.get();
    if (registered && registered != this) {
      Util::Tools::Extend::Destory(gameObject());
      return;
    }
    instance = static_cast<T*>(this);
    Util::Tools::Extend::DontDestory(gameObject());
  }

  void OnDestroy() override {
    if (instance.get() == this) instance = nullptr;
  }

  // True when this copy is the registered one (a rejected duplicate is not).
  bool IsInstance() const { return instance.get() == this; }

 private:
  inline static Platform::Ref<T> instance;
};

}  // namespace Quorvel::Manager
