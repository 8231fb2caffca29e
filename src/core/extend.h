#pragma once
// Extend: the small class-wide helpers the game uses instead of calling the engine directly:
// logging and colour markup, a timing probe, short number texts, a canvas scatter position,
// the breathing prompt-text effect and thin scene-graph wrappers.

#include <chrono>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/invalid_cast.h"
#include "core/text_breath.h"
#include "core/text_form.h"
#include "platform/assets/asset_error.h"
#include "platform/assets/asset_store.h"
#include "platform/kernel/engine.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Util::Tools {

class Extend {
 public:
  Extend() = delete;

  // Logging: the message's text form goes to the engine's log as it is.
  template <class T>
  static void Log(const T& message) {
    Platform::Log::Info(TextForm(message));
  }
  template <class T>
  static void Warn(const T& message) {
    Platform::Log::Warning(TextForm(message));
  }
  template <class T>
  static void Error(const T& message) {
    Platform::Log::Error(TextForm(message));
  }

  // "<color=#RRGGBB>Str</color>": channels clamped to 0..1, scaled to 0..255 and rounded;
  // alpha is left out.
  static std::string StringColor(std::string_view Str, const glm::vec4& color);
  // "<color=color>str</color>", `color` a colour name or "#"-prefixed hex value as given.
  static std::string StringColor(std::string_view str, std::string_view color);

  // Runs `action` under a stopwatch and logs "<name in yellow> => <milliseconds>". `name`
  // names the action in the line; without one the callable's type name is used.
  template <class F>
  static void CodeCost(F&& action, std::string_view name = {}) {
    if constexpr (std::is_constructible_v<bool, F&>) {
      if (!static_cast<bool>(action))
        throw std::invalid_argument("Extend::CodeCost: action is empty");
    }
    const auto start = std::chrono::steady_clock::now();
    std::invoke(action);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    const std::string label =
        name.empty() ? TypeName(typeid(std::remove_cvref_t<F>)) : std::string(name);
    Log(StringColor(label, glm::vec4(1, 1, 0, 1)) + " => " + TextForm(elapsed.count()));
  }

  // A short form of a decimal number text: 1234 -> "1.234K", 12345 -> "12.34K".
  static std::string ShortNumStr(std::string_view num);

  // A random canvas position near `pos`: up to a quarter of the screen's current width left or
  // right, half that up or down, drawn from the engine's shared random generator.
  static glm::vec2 RangeUIPos(const glm::vec3& pos);

  // Starts the endless breathing of a prompt text (see text_breath.h).
  template <TextElement T>
  static void TextBreath(T& textMesh) {
    detail::StartBreath(textMesh, textMesh.fontMaterial());
  }

  // Scene graph.
  // A clone named exactly like the original, at its world placement.
  static Platform::GameObject& Instantiate(const Platform::GameObject& obj);
  // A clone at `position` with `rotation` as Euler angles in degrees; the engine's clone name.
  static Platform::GameObject& Instantiate(const Platform::GameObject& obj,
                                           const glm::vec3& position, const glm::vec3& rotation);
  // Destruction after `time` seconds (0: at the end of the frame).
  static void Destory(Platform::GameObject& obj, float time = 0);
  // Re-parents keeping the world placement.
  static Platform::GameObject& SetParent(Platform::GameObject& child, Platform::Transform& parent);
  // Re-parents keeping the world placement, or with `isUI` the local placement.
  static Platform::GameObject& SetParent(Platform::GameObject& child, Platform::GameObject& parent,
                                         bool isUI = false);
  // Keeps `go` across scene loads.
  static Platform::GameObject& DontDestory(Platform::GameObject& go);

  // The T component of the descendant at the "/"-separated `path`; nullptr when either is
  // missing.
  template <class T>
  static T* GetComponent(const Platform::Transform& parent, std::string_view path) {
    Platform::Transform* found = parent.Find(path);
    return found ? found->gameObject().GetComponent<T>() : nullptr;
  }
  template <class T>
  static T* GetComponent(const Platform::GameObject& parent, std::string_view path) {
    return GetComponent<T>(parent.transform(), path);
  }

  // The asset at `path` in the running engine's asset folder: a prefab's template object for
  // T = GameObject, otherwise a shared asset. Empty when there is none; InvalidCastError when
  // the asset is of another type.
  template <class T>
  static auto Load(std::string_view path) {
    Platform::AssetStore& store = Platform::Engine::Current().assets();
    if constexpr (std::is_same_v<T, Platform::GameObject>) {
      // Read once: whether it was another kind of asset is asked only when it was no prefab.
      Platform::GameObject* prefab = nullptr;
      try {
        prefab = store.LoadPrefab(path);
      } catch (const Platform::AssetError&) {
        if (!store.IsPrefab(path)) throw NotA<T>(path);
        throw;
      }
      if (!prefab && store.Exists(path)) throw NotA<T>(path);
      return prefab;
    } else {
      std::shared_ptr<Platform::Asset> asset = store.LoadAsset(path);
      if (!asset) return std::shared_ptr<T>();
      std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(asset);
      if (!typed) throw NotA<T>(path);
      return typed;
    }
  }

 private:
  template <class T>
  static InvalidCastError NotA(std::string_view path) {
    return InvalidCastError("Extend::Load: the asset '" + std::string(path) + "' is not a " +
                            TypeName(typeid(T)));
  }
};

}  // namespace Quorvel::Util::Tools
