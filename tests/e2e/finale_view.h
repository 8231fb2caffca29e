#pragma once
// What the player sees of the finale through the game's own camera: the main camera, which way
// a sign faces it, and a finale played to its landing with the track cleared and the growth fed
// through the bus (as the finale tests do), watching every frame.

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "platform/render/camera.h"
#include "run_fixture.h"

namespace Quorvel::Testing {

// The cosine between the face of a sign (its -z, where its text reads) and the way to `eye`:
// 1 face on, 0 edge on, below 0 seen from behind.
inline float FacingCosine(const Platform::Transform& sign, const glm::vec3& eye) {
  const glm::vec3 face = sign.rotation() * glm::vec3(0, 0, -1);
  return glm::dot(face, glm::normalize(eye - sign.position()));
}

class FinaleViewTest : public RunTest {
 protected:
  Platform::Camera& MainCamera() {
    return *scene().FindWithTag("MainCamera")->GetComponent<Platform::Camera>();
  }

  // Plays the loaded level's finale of `way` with `growth` fed before the start: the press
  // comes at the end of the path and is held to the board, or lifted at once. `eachStep` runs
  // after every frame. The board landed on (its multiplier), or none on a fail.
  std::optional<int> PlayToLanding(Enum::Way way, int growth, bool hold,
                                   const std::function<void()>& eachStep = {}) {
    Message::MessageManager& bus = Message::MessageManager::Instance();
    std::optional<int> landed;
    bus.RegisterListener(
        static_cast<int>(Enum::PlayState::Success),
        Message::MsgDeletege::From([&](const Message::Msg& m) { landed = m.Data().As<int>(); }));
    bus.SendMsg(static_cast<int>(Enum::MessageType::ChooseWay), way == Enum::Way::Fly ? 1 : -1);
    Manager::SceneManager& scenes = Manager::SceneManager::Instance();
    scenes.DestoryItem();
    scenes.sceneBehaviour->Doors->gameObject().SetActive(false);
    bus.SendMsg(static_cast<int>(Enum::MessageType::GetItem), growth);
    TapToStart();
    bool pressed = false;
    for (int f = 0; f < 20000 && !landed && State() != Enum::PlayState::Fail; ++f) {
      if (State() == Enum::PlayState::EndWait && !pressed) {
        pressed = true;
        In().Press({540, 300});
      } else if (pressed && !hold) {
        In().Lift();
      }
      engine().StepFixed();
      if (eachStep) eachStep();
    }
    In().Lift();
    return landed;
  }

  // The finale's board of multiplier `n`, or null.
  static const Platform::Transform* Board(Enum::Way way, int n) {
    Behaviour::SceneBehaviour& layout = *Manager::SceneManager::Instance().sceneBehaviour;
    const Platform::GameObject& finish =
        way == Enum::Way::Fly ? layout.FlyGO.Require() : layout.SwimGO.Require();
    return finish.transform().Find((way == Enum::Way::Fly ? "FlyMul/" : "SwimMul/") +
                                   std::to_string(n));
  }
};

}  // namespace Quorvel::Testing
