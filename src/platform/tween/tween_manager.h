#pragma once
// The tween manager: the engine system that owns every running tween and advances them in the
// Animation phase by scaled frame time.
//
// Tweens live in a pool of slots that only grows; a finished or killed tween gives its slot
// back, so once the pool has grown to the largest number of tweens running at one time,
// starting one allocates nothing (bench/tween_bench.cpp counts it). Stepping visits the
// running tweens only.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/kernel/engine.h"
#include "platform/tween/tween.h"

namespace Quorvel::Platform {

class GameObject;

class TweenManager final : public EngineSystem {
 public:
  explicit TweenManager(Engine& engine);
  ~TweenManager() override;

  void Step(FramePhase phase) override;
  // Advances every running tween by `seconds` (Step does it with the frame's scaled time).
  void Advance(float seconds);

  Tween Start(TweenRequest request);

  // Running tweens, for tests and the developer overlay.
  std::size_t activeCount() const { return running_; }
  // Slots made so far (running plus free).
  std::size_t poolSize() const { return slots_.size(); }
  // Grows the pool to at least `count` slots up front.
  void Reserve(std::size_t count);

  // Kills every tween whose owner is `owner` (the scene does this implicitly through ids;
  // this is for code that wants its tweens gone at once).
  void KillOwnedBy(ObjectId owner, bool complete = false);
  // Kills, silently, every tween owned by `root`, by anything under it or by one of their
  // components: for a tree that leaves play without being destroyed (parked for reuse).
  void KillOwnedByTree(const GameObject& root);

 private:
  friend class Tween;
  enum class SlotState : std::uint8_t { Free, Running, Dead };  // Dead: ended, still listed
  struct Slot {
    SlotState state = SlotState::Free;
    std::uint64_t serial = 0;
    TweenRequest request;
    glm::vec4 start{0.0f};
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    int loops = 1;  // -1: forever
    int loopsDone = 0;
    float elapsed = 0;  // within the current loop
    bool started = false;
    InlineAction onComplete;
  };

  Slot* Find(std::uint32_t slot, std::uint64_t serial);
  static bool Resolve(const Slot& s, TweenTarget& target);
  static void Apply(const Slot& s, const TweenTarget& target, float linearProgress, bool forward);
  void StepOne(Slot& s, float seconds);
  // Ends a running tween; with `complete` it writes the final value and runs the completion
  // action (when the owner still lives).
  void Finish(Slot& s, bool complete);

  Engine& engine_;
  // A deque keeps slots in place as the pool grows, so a tween started from inside another
  // tween's setter or completion action never moves the one that is running.
  std::deque<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> active_;  // running (and dead, until the next step) slots, in
                                       // start order: a later tween of a value wins
  std::size_t running_ = 0;
  bool stepping_ = false;
};

}  // namespace Quorvel::Platform
