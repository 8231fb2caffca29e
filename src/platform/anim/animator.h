#pragma once
// Animator: runs an animation state machine (an AnimatorController asset, field
// "controller") on its object. Game code drives it by parameter name; clips move the object's
// named children; clip events call ReceiveEvent(name) on the components of this object.
//
// Each frame, in the Animation phase (AnimatorSystem, by scaled time): at most one transition
// is taken (transitions from "Any" first, then the current state's, each in file order;
// taking one consumes the triggers of its conditions), then the state's clip time advances,
// the events it passed fire in time order, and the curves are applied. An event that no
// component answers is logged as a warning. Unknown parameter names are logged as warnings
// and otherwise ignored, so a missing parameter in an asset shows up without stopping play.
//
// Field "visualOnly": the animator only changes how things look (a coin's spin): headless
// engines, which draw nothing, do not step it at all. An animator whose clips have events is
// stepped anyway, as its events may drive the game.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/kernel/engine.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class AnimatorSystem;

class Animator final : public Component {
  QUORVEL_COMPONENT(Animator)
  friend class AnimatorSystem;

 public:
  const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
  // Starts over in the controller's default state with every parameter cleared.
  void SetController(std::shared_ptr<AnimatorController> controller);

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // Whether a trigger is set and not yet consumed.
  bool IsTriggerSet(std::string_view name) const;

  // The current state's name ("" without a controller).
  std::string_view currentState() const;
  bool IsInState(std::string_view name) const { return currentState() == name; }
  // Passes of the current state's clip so far (1.5 = halfway through the second pass).
  float normalizedTime() const;

  // One step of `seconds` (the animator system calls it every frame).
  void Advance(float seconds);

  // Whether the animator system steps it, when frames are or are not shown (see "visualOnly"
  // above).
  bool SteppedIn(bool framesShown) const;

  bool visualOnly = false;

  void Fields(FieldVisitor& v) override {
    v("controller", controller_);
    v("visualOnly", visualOnly);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnFieldsLoaded() override { Reset(); }

 private:
  int Parameter(std::string_view name, AnimatorParameterKind kind) const;
  void Reset();
  void TakeTransition();
  void EnterState(int state);
  bool ConditionsHold(const AnimatorTransition& t) const;
  // Fires the events in (from, to] of the clip, or [0, to] when `fromStart`.
  bool FireEvents(const AnimationClip& clip, float from, float to, bool fromStart);
  void ApplyPose(const AnimationClip& clip, float clipTime);

  std::shared_ptr<AnimatorController> controller_;
  std::vector<std::uint8_t> values_;   // per parameter: bool value, or trigger set
  std::vector<Ref<Transform>> bound_;  // per curve of the current clip
  std::size_t slot_ = SIZE_MAX;        // index in the animator system's list (it keeps it)
  int state_ = -1;
  float stateTime_ = 0;  // seconds in the current state, speed applied
  bool fresh_ = true;    // state just entered: events at time 0 still due
};

// Advances the enabled animators (only those: they join and leave as they are enabled),
// except the visual-only ones of an engine that shows its frames in no window.
class AnimatorSystem final : public EngineSystem {
 public:
  AnimatorSystem(Engine& engine, EngineBackends& backends);
  void Step(FramePhase phase) override;

  void Add(Animator& animator);
  void Remove(Animator& animator);
  std::size_t count() const { return count_; }

 private:
  // A removed animator's slot takes the last one (the same cost however many there are);
  // while they are being stepped it is only emptied, and the step closes it when it gets there.
  void RemoveAt(std::size_t i);

  Engine& engine_;
  bool framesShown_;
  std::vector<Ref<Animator>> animators_;
  std::size_t count_ = 0;
  bool stepping_ = false;
};

}  // namespace Quorvel::Platform
