/*
 * Steps animation state machines and keeps the list of animators to step. Enabling an animator
 * adds it to AnimatorSystem, whose Step() calls Advance() on it in the Animation phase. Advance()
 * takes a transition, moves the state's time on, fires the events passed and last applies the
 * pose. Event handlers run in the middle of this and may swap the controller, disable or destroy
 * animators, so both the animator and the list are written to notice such changes.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/backends/engine_backends.h"
#include "platform/kernel/system_registry.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

QUORVEL_ENGINE_SYSTEM(AnimatorSystem, 510, FramePhase::Animation);

namespace {
// A clip far shorter than a frame is not run through more passes than this in one step.
constexpr int kMaxPassesPerStep = 64;
}  // namespace

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
  controller_ = std::move(controller);
  Reset();
  // Whether it is stepped may depend on the new clips' events.
  if (Engine* engine = Engine::CurrentOrNull())
    if (auto* system = engine->Find<AnimatorSystem>()) {
      // Add() ignores an animator already listed, so it is removed first: one that is visual-only
      // and whose new clips have no events then stays out of the list.
      system->Remove(*this);
      if (isActiveAndEnabled()) system->Add(*this);
    }
}

bool Animator::SteppedIn(bool framesShown) const {
  if (!visualOnly || framesShown) return true;
  if (controller_)
    for (const AnimationClip& clip : controller_->clips)
      if (!clip.events.empty()) return true;
  return false;
}

void Animator::Reset() {
  // Without a controller there are no values and no state; Parameter() then answers -1 for every
  // name, so nothing indexes the empty list.
  values_.assign(controller_ ? controller_->parameters.size() : 0, 0);
  bound_.clear();
  // Room for the largest clip, so that entering a state in play binds without growing.
  if (controller_)
    for (const AnimationClip& clip : controller_->clips) bound_.reserve(clip.curves.size());
  state_ = -1;
  if (controller_) EnterState(controller_->defaultState);
}

int Animator::Parameter(std::string_view name, AnimatorParameterKind kind) const {
  const int i = controller_ ? controller_->FindParameter(name) : -1;
  // A parameter of the other kind is treated as unknown: SetBool() on a trigger warns and changes
  // nothing.
  if (i >= 0 && controller_->parameters[i].kind == kind) return i;
  Log::Warning("Animator of '" + gameObject().name() + "': no " +
               (kind == AnimatorParameterKind::Bool ? "bool" : "trigger") + " parameter '" +
               std::string(name) + "'");
  return -1;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (int i = Parameter(name, AnimatorParameterKind::Bool); i >= 0) values_[i] = value;
}

bool Animator::GetBool(std::string_view name) const {
  const int i = Parameter(name, AnimatorParameterKind::Bool);
  return i >= 0 && values_[i];
}

void Animator::SetTrigger(std::string_view name) {
  if (int i = Parameter(name, AnimatorParameterKind::Trigger); i >= 0) values_[i] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  if (int i = Parameter(name, AnimatorParameterKind::Trigger); i >= 0) values_[i] = 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const int i = Parameter(name, AnimatorParameterKind::Trigger);
  return i >= 0 && values_[i];
}

std::string_view Animator::currentState() const {
  return state_ >= 0 ? std::string_view(controller_->states[state_].name) : std::string_view();
}

float Animator::normalizedTime() const {
  if (state_ < 0) return 0;
  const int clip = controller_->states[state_].clip;
  // Clip lengths read from an asset are above 0, so the division holds. A state without a clip
  // counts plain seconds instead of passes.
  return clip >= 0 ? stateTime_ / controller_->clips[clip].length : stateTime_;
}

void Animator::OnEnable() {
  if (Engine* engine = Engine::CurrentOrNull())
    if (auto* system = engine->Find<AnimatorSystem>()) system->Add(*this);
}

void Animator::OnDisable() {
  if (Engine* engine = Engine::CurrentOrNull())
    if (auto* system = engine->Find<AnimatorSystem>()) system->Remove(*this);
}

// Restarts the state's time and looks up each curve's target once, so that ApplyPose() need not
// search by path every frame. A child added later is picked up only when a state is next entered.
void Animator::EnterState(int state) {
  state_ = state;
  stateTime_ = 0;
  fresh_ = true;
  const int clip = controller_->states[state].clip;
  if (clip < 0) {
    bound_.clear();
    return;
  }
  const std::vector<AnimationCurve>& curves = controller_->clips[clip].curves;
  bound_.resize(curves.size());
  for (std::size_t i = 0; i < curves.size(); ++i) {
    // An empty path means this object's own transform. A missing child leaves an empty entry,
    // which keeps bound_ in step with the curves and is skipped when posing.
    Transform* target = curves[i].path.empty() ? &transform() : transform().Find(curves[i].path);
    if (!target)
      Log::Warning("Animator of '" + gameObject().name() + "': clip '" +
                   controller_->clips[clip].name + "' animates a missing child '" + curves[i].path +
                   "'");
    bound_[i] = target;
  }
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // Exit time is counted in passes: 0.9 on a 2-second clip holds from 1.8 seconds on. In a looping
  // clip it goes on holding in later passes, as the count does not wrap.
  if (t.exitTime && normalizedTime() < *t.exitTime) return false;
  for (const AnimatorCondition& c : t.conditions) {
    const bool value = values_[c.parameter] != 0;
    if (controller_->parameters[c.parameter].kind == AnimatorParameterKind::Trigger) {
      if (!value) return false;
    } else if (value != c.value) {
      return false;
    }
  }
  return true;
}

void Animator::TakeTransition() {
  // The first round looks only at transitions from any state, the second only at those of the
  // current state.
  for (bool fromAny : {true, false}) {
    for (const AnimatorTransition& t : controller_->transitions) {
      if (fromAny ? t.from != AnimatorTransition::kAnyState : t.from != state_) continue;
      // Without this, a bool that stays true would restart its target state every frame. A
      // transition from a named state back to itself is still allowed.
      if (fromAny && t.to == state_) continue;
      if (!ConditionsHold(t)) continue;
      // Triggers are cleared only when the transition is taken; until then a set trigger waits,
      // for instance for the exit time.
      for (const AnimatorCondition& c : t.conditions)
        if (controller_->parameters[c.parameter].kind == AnimatorParameterKind::Trigger)
          values_[c.parameter] = 0;
      EnterState(t.to);
      return;
    }
  }
}

bool Animator::FireEvents(const AnimationClip& clip, float from, float to, bool fromStart) {
  // Holds the controller, and with it `clip`, alive while handlers run, since one of them may call
  // SetController().
  const std::shared_ptr<AnimatorController> controller = controller_;
  const int state = state_;
  const Ref<Animator> self(this);
  for (const AnimationEvent& e : clip.events) {
    // Relies on the events being sorted by time, as the asset reader leaves them.
    if (e.time > to) break;
    if (fromStart ? e.time < from : e.time <= from) continue;
    bool answered = false;
    GameObject& object = gameObject();
    // Goes by index and rereads the size, as a handler may add components. ReceiveEvent() stands
    // left of the ||, so the later components are still asked after one has answered.
    for (std::size_t i = 0; i < object.components().size(); ++i)
      answered = object.components()[i]->ReceiveEvent(e.name) || answered;
    if (!answered)
      Log::Warning("animation event '" + e.name + "' of clip '" + clip.name + "' on '" +
                   object.name() + "': no component answers it");
    // An event handler may have switched this animator to another controller or state.
    if (!self || controller_ != controller || state_ != state) return false;
  }
  return true;
}

void Animator::ApplyPose(const AnimationClip& clip, float clipTime) {
  for (std::size_t i = 0; i < clip.curves.size() && i < bound_.size(); ++i) {
    Transform* target = bound_[i].get();
    if (!target) continue;
    const AnimationCurve& curve = clip.curves[i];
    switch (curve.property) {
      case AnimatedProperty::Position:
        target->SetLocalPosition(curve.Sample(clipTime));
        break;
      case AnimatedProperty::Rotation:
        target->SetLocalRotation(curve.SampleRotation(clipTime));
        break;
      case AnimatedProperty::Scale:
        target->SetLocalScale(curve.Sample(clipTime));
        break;
    }
  }
}

// Uses the time before and after the step to find the events in between. Returns without posing
// when FireEvents() reports that a handler changed the state, as `clip` is then no longer the
// current one.
void Animator::Advance(float seconds) {
  if (!controller_ || state_ < 0) return;
  // Runs before the time moves on, so an exit time reached in this step is acted on in the next
  // one, and a state entered here gets this step's seconds.
  TakeTransition();
  const AnimatorState& state = controller_->states[state_];
  const float before = stateTime_;
  stateTime_ += seconds * state.speed;
  if (state.clip < 0) return;
  const AnimationClip& clip = controller_->clips[state.clip];
  const float length = clip.length;
  bool fromStart = fresh_;
  // Cleared before the handlers run: one that sets a new controller makes it true again, and
  // clearing it later would lose that state's events at time 0.
  fresh_ = false;

  if (!clip.loop) {
    // Clamping makes an event at the end fire once. With length 1, going from 0.9 to 1.2 covers
    // (0.9, 1]; the next step covers (1, 1], which is empty.
    if (!FireEvents(clip, std::min(before, length), std::min(stateTime_, length), fromStart))
      return;
    ApplyPose(clip, std::min(stateTime_, length));
    return;
  }
  // Walk the passes this step covers, firing each pass's events once.
  float passStart = std::floor(before / length) * length;
  // With length 1, a step from 0.75 to 1.25 fires (0.75, 1], then [0, 0.25] of the second pass,
  // and poses at 0.25.
  float from = before - passStart;
  for (int pass = 0; pass < kMaxPassesPerStep; ++pass) {
    const float passEnd = passStart + length;
    if (stateTime_ < passEnd) {
      if (!FireEvents(clip, from, stateTime_ - passStart, fromStart)) return;
      break;
    }
    if (!FireEvents(clip, from, length, fromStart)) return;
    passStart = passEnd;
    from = 0;
    // A new pass includes its events at time 0, which the half-open range would otherwise skip.
    fromStart = true;
  }
  ApplyPose(clip, std::fmod(stateTime_, length));
}

// The system.

AnimatorSystem::AnimatorSystem(Engine& engine, EngineBackends& backends)
    : engine_(engine), framesShown_(backends.window != nullptr) {}

void AnimatorSystem::Add(Animator& animator) {
  const std::size_t i = animator.slot_;
  // The slot counts only if the list entry there is this very animator, so adding twice has no
  // effect and a stale slot does no harm.
  if ((i < animators_.size() && animators_[i].get() == &animator) ||
      !animator.SteppedIn(framesShown_))
    return;
  animator.slot_ = animators_.size();
  animators_.emplace_back(&animator);
  ++count_;
}

void AnimatorSystem::Remove(Animator& animator) {
  const std::size_t i = animator.slot_;
  animator.slot_ = SIZE_MAX;
  if (i >= animators_.size() || animators_[i].get() != &animator) return;
  --count_;
  // Moving the last animator into a slot already passed would make it miss this frame.
  if (stepping_)
    animators_[i] = nullptr;
  else
    RemoveAt(i);
}

void AnimatorSystem::RemoveAt(std::size_t i) {
  // Removing slot 1 of A, B, C, D gives A, D, C, and D's slot becomes 1. The last entry is just
  // dropped.
  if (i + 1 != animators_.size()) {
    animators_[i] = std::move(animators_.back());
    if (Animator* moved = animators_[i].get()) moved->slot_ = i;
  }
  animators_.pop_back();
}

void AnimatorSystem::Step(FramePhase phase) {
  // The flag also stops an event handler from starting a second step inside this one.
  if (phase != FramePhase::Animation || stepping_) return;
  stepping_ = true;
  const float dt = engine_.clock().deltaTime();
  for (std::size_t i = 0; i < animators_.size();) {
    Animator* a = animators_[i].get();
    // Removed or destroyed: the last one (not yet stepped) takes the slot and goes next.
    if (!a) {
      RemoveAt(i);
      continue;
    }
    if (a->isActiveAndEnabled()) {
      // A failing animator is logged and the others are still stepped.
      try {
        a->Advance(dt);
      } catch (const std::exception& e) {
        Log::Error("Animator of '" + a->gameObject().name() + "': " + e.what());
      }
    }
    ++i;
  }
  // Counted afresh: slots emptied behind the loop stay in the list until the next step closes
  // them.
  count_ = 0;
  for (const Ref<Animator>& a : animators_) count_ += a ? 1 : 0;
  stepping_ = false;
}

}  // namespace Quorvel::Platform
