#pragma once
// AnimationController: drives the state machine of one animated model of the runner. It sets
// the machine's parameters as the run changes state and as the growth logic reports pickups,
// stage changes and the launch, and turns the model for the flight and the swim's "Chazi"
// move. Clip events call TurnRotate and IsDefeatEnd by name (ReceiveEvent).

#include <string_view>

#include "core/message/msg.h"
#include "platform/anim/animator.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Behaviour {

class AnimationController final : public Platform::Component {
  QUORVEL_COMPONENT(AnimationController)

 public:
  static constexpr float kTurnSeconds = 1.0f;

  Platform::Ref<Platform::Animator> animator;
  // Shown by TurnRotate during the swim finale's "Chazi" move, hidden otherwise.
  Platform::Ref<Platform::GameObject> chazi;
  // The defeat clip has played to its end.
  bool DefeatEnd = false;

  // Message handlers.
  void Walk(const Message::Msg& msg);
  void Fail(const Message::Msg& msg);
  void Success(const Message::Msg& msg);
  void Idle(const Message::Msg& msg);
  void EndWait(const Message::Msg& msg);

  // Called by the growth logic.
  void WrongDoor();
  void LevelChange(int level);
  void Fly();
  void Swim();
  void Chazi();

  // Called by clip events.
  void TurnRotate();
  void IsDefeatEnd() { DefeatEnd = true; }
  bool ReceiveEvent(std::string_view name) override;

  void Fields(Platform::FieldVisitor& v) override { v("chazi", chazi); }

 protected:
  void OnCreate() override;

 private:
  Platform::Animator& Machine() const;
  void ShowChazi(bool shown) const;
};

}  // namespace Quorvel::Behaviour
