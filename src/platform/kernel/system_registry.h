#pragma once
// Engine systems that every engine starts with register here, each from its own source file:
//
//     QUORVEL_ENGINE_SYSTEM(PhysicsWorld, 100, FramePhase::Physics)
//
// The engine makes them in ascending `order` when it starts (after its scene and asset
// store exist) and runs each in its phases, in that same order. A system type T is made
// with T(Engine&, EngineBackends&) when it takes a back end from the engine's set, else with
// T(Engine&).

#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/kernel/engine.h"

namespace Quorvel::Platform {

struct SystemRegistration {
  int order;
  const std::type_info* type;
  std::vector<FramePhase> phases;
  std::function<std::unique_ptr<EngineSystem>(Engine&, EngineBackends&)> make;
};

class SystemRegistry {
 public:
  static std::vector<SystemRegistration>& All();

  template <class T>
  static bool Register(int order, std::initializer_list<FramePhase> phases) {
    All().push_back({order, &typeid(T), phases,
                     [](Engine& engine, EngineBackends& backends) -> std::unique_ptr<EngineSystem> {
                       if constexpr (std::is_constructible_v<T, Engine&, EngineBackends&>)
                         return std::make_unique<T>(engine, backends);
                       else
                         return std::make_unique<T>(engine);
                     }});
    return true;
  }
};

}  // namespace Quorvel::Platform

#define QUORVEL_ENGINE_SYSTEM_CAT2(a, b) a##b
#define QUORVEL_ENGINE_SYSTEM_CAT(a, b) QUORVEL_ENGINE_SYSTEM_CAT2(a, b)
#define QUORVEL_ENGINE_SYSTEM(Type, order, ...)                               \
  static const bool QUORVEL_ENGINE_SYSTEM_CAT(kSystemRegistered_, __LINE__) = \
      ::Quorvel::Platform::SystemRegistry::Register<Type>(order, {__VA_ARGS__})
