/*
 * Turns run messages, calls from the growth logic and clip events into animator parameters and
 * rotations of the model. OnCreate finds the animator and subscribes the handlers, which reach it
 * through Machine. A bool set by one method holds until another clears it, so the methods depend
 * on each other: Idle, at the next level, takes back what the swim and the win left set.
 */
#include "runner/animation_controller.h"

#include <cstdlib>

#include "core/message/message_manager.h"
#include "flow/enums.h"
#include "flow/game_manager.h"
#include "platform/tween/tweens.h"

namespace Quorvel::Behaviour {

using Enum::PlayState;
using Message::MessageManager;
using Message::Msg;
using Message::MsgDeletege;

void AnimationController::OnCreate() {
  animator = gameObject().GetComponent<Platform::Animator>();
  ShowChazi(false);
  MessageManager& bus = MessageManager::Instance();
  bus.RegisterListener(PlayState::Walk, MsgDeletege(this, &AnimationController::Walk));
  bus.RegisterListener(PlayState::Fail, MsgDeletege(this, &AnimationController::Fail));
  bus.RegisterListener(PlayState::Success, MsgDeletege(this, &AnimationController::Success));
  bus.RegisterListener(Enum::MessageType::NextLevel, MsgDeletege(this, &AnimationController::Idle));
  bus.RegisterListener(PlayState::EndWait, MsgDeletege(this, &AnimationController::EndWait));
}

// A model without an animator is still created; the error comes at the first parameter change.
Platform::Animator& AnimationController::Machine() const {
  if (Platform::Animator* a = animator.get()) return *a;
  throw Platform::MissingReferenceError("AnimationController on '" + gameObject().name() +
                                        "' has no Animator");
}

// The object is optional: with none assigned this does nothing.
void AnimationController::ShowChazi(bool shown) const {
  if (Platform::GameObject* go = chazi.get()) go->SetActive(shown);
}

void AnimationController::Walk(const Msg&) { Machine().SetBool("Walk", true); }

void AnimationController::Fail(const Msg&) {
  Platform::Animator& a = Machine();
  a.SetBool("Walk", false);
  a.SetTrigger("Defeat");
}

void AnimationController::Success(const Msg&) {
  Platform::Animator& a = Machine();
  a.SetBool("Fly", false);
  a.SetBool("Win", true);
  // Undo the flight's tilt; the swim keeps its turn.
  if (Manager::GameManager::Instance().way == Enum::Way::Fly)
    transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
}

void AnimationController::Idle(const Msg&) {
  Platform::Animator& a = Machine();
  a.SetBool("DownSwim", false);
  a.SetBool("Win", false);
  ShowChazi(false);
  // A trigger set during the last run must not carry over into the next level.
  a.ResetTrigger("Chazi");
  a.ResetTrigger("RunToSwim");
  a.ResetTrigger("Defeat");
  a.SetBool("Swim", false);
  // The quaternion's w comes first, so this is no rotation; it undoes TurnRotate's turn.
  transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
}

void AnimationController::EndWait(const Msg& msg) {
  // Only a false payload stops the walk; true leaves it as it is.
  if (!msg.Data().As<bool>()) Machine().SetBool("Walk", false);
}

void AnimationController::WrongDoor() {
  // Cleared first, so that it turns true again only when the clip event reports the end.
  DefeatEnd = false;
  Machine().SetTrigger("Defeat");
}

void AnimationController::LevelChange(int level) {
  Platform::Animator& a = Machine();
  a.SetTrigger("Spin");
  // 4 starts the flight and -4 the swim, both ending the walk; any other level, such as 2, only
  // spins.
  if (std::abs(level) == 4) {
    a.SetBool("Walk", false);
    a.SetBool(level == 4 ? "Fly" : "Swim", true);
  }
}

void AnimationController::Fly() {
  // The tilt is a local rotation, which Success takes back when the way is Fly.
  Platform::Tweens::LocalRotateEuler(transform(), {30, 0, 0}, kTurnSeconds);
  Platform::Animator& a = Machine();
  a.SetBool("Walk", false);
  a.SetBool("Fly", true);
}

void AnimationController::Swim() {
  Platform::Animator& a = Machine();
  a.SetBool("Walk", false);
  a.SetTrigger("RunToSwim");
  a.SetBool("DownSwim", true);
}

void AnimationController::Chazi() { Machine().SetTrigger("Chazi"); }

void AnimationController::TurnRotate() {
  // The angles are the final local rotation, not an amount added to the present one.
  Platform::Tweens::LocalRotateEuler(transform(), {55, -90, 0}, kTurnSeconds);
  ShowChazi(true);
}

bool AnimationController::ReceiveEvent(std::string_view name) {
  if (name == "TurnRotate") {
    TurnRotate();
    return true;
  }
  if (name == "IsDefeatEnd") {
    IsDefeatEnd();
    return true;
  }
  // False tells the caller that this component has no such event.
  return false;
}

}  // namespace Quorvel::Behaviour
