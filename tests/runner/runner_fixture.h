#pragma once
// Small hand-built scenes for the runner's components: an engine on the real asset folder, a
// clean message bus, and helpers to make objects and step frames.

#include <memory>
#include <string>
#include <vector>

#include "core/message/message_manager.h"
#include "flow/play_state_manager.h"
#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/scene/game_object.h"
#include "support/test_engine.h"

namespace Quorvel::Testing {

class RunnerTest : public EngineTest {
 protected:
  void SetUp() override {
    Message::MessageManager::Instance().Clear();
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    Message::MessageManager::Instance().Clear();
  }

  Platform::GameObject& Make(const std::string& name, Platform::GameObject* parent = nullptr) {
    return scene().CreateObject(name, parent ? &parent->transform() : nullptr);
  }
  // An inactive object, so fields can be set before the creation step (SetActive(true)).
  Platform::GameObject& MakeDormant(const std::string& name,
                                    Platform::GameObject* parent = nullptr) {
    Platform::GameObject& go = Make(name, parent);
    go.SetActive(false);
    return go;
  }
  Platform::ScriptedInput& Pointer() { return *Platform::Input::Current().scripted(); }
  void Frames(int n) { engine().StepFrames(n); }
  static void SetState(Enum::PlayState s) { Manager::PlayStateManager::Instance().Switch(s); }
};

// A state machine with every parameter the runner's models use, one motionless state and no
// transitions, so triggers stay set until reset.
inline std::shared_ptr<Platform::AnimatorController> RunnerParameters() {
  auto c = std::make_shared<Platform::AnimatorController>();
  using K = Platform::AnimatorParameterKind;
  for (const char* b : {"Walk", "Fly", "Swim", "DownSwim", "Win"})
    c->parameters.push_back({b, K::Bool});
  for (const char* t : {"Defeat", "Spin", "RunToSwim", "Chazi"})
    c->parameters.push_back({t, K::Trigger});
  c->states.push_back({"Idle", -1, 1});
  return c;
}

// Records the messages sent under one code.
struct Recorder {
  explicit Recorder(int code) {
    Message::MessageManager::Instance().RegisterListener(
        code, Message::MsgDeletege::From([this](const Message::Msg& m) { msgs.push_back(m); }));
  }
  template <class E>
  explicit Recorder(E code) : Recorder(static_cast<int>(code)) {}
  std::vector<Message::Msg> msgs;
};

inline bool Near(const glm::quat& a, const glm::quat& b, float eps = 1e-3f) {
  return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < eps;
}

}  // namespace Quorvel::Testing
