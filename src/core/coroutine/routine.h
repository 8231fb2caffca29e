#pragma once
// Routine: a resumable step object for the game's scheduler, written as an explicit state
// machine. Step() runs it up to its next pause and returns true when it paused, false when it
// ended; Current() says what it paused on.
//
//     class Blink : public Routine {
//       WaitForSeconds wait_;
//       int state_ = 0;
//       bool MoveNext() override {
//         switch (state_++) {
//           case 0: wait_ = WaitForSeconds(0.5f); PauseOn(wait_); return true;
//           default: Show(); return false;
//         }
//       }
//     };
//
// A routine whose step raised counts as ended: every later Step() returns false.

#include <memory>

#include "core/coroutine/block_pool.h"
#include "core/coroutine/wait.h"

namespace Quorvel::Coroutine {

class Routine {
 public:
  // What the routine paused on in its last step.
  enum class Paused { Nothing, Wait, Value };

  Routine() = default;
  virtual ~Routine() = default;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  bool Step();

  // Routines live in recycled blocks: a coin's routine is made and dropped every few frames.
  static void* operator new(std::size_t bytes) { return BlockPool::Take(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept {
    BlockPool::Give(block, bytes);
  }

  // Nothing before the first step and after a pause on nothing; Wait with the wait object;
  // Value after a pause on anything that is not a wait.
  Paused Current() const { return paused_; }
  IWait* CurrentWait() const { return paused_ == Paused::Wait ? wait_ : nullptr; }

 protected:
  // One step: set what it pauses on (nothing by default) and return true, or return false
  // at the end.
  virtual bool MoveNext() = 0;

  // Pauses on a wait the routine keeps itself (a member), or on one it hands over.
  void PauseOn(IWait& wait);
  void PauseOn(std::unique_ptr<IWait> wait);
  // Pauses on a plain value: the routine continues in the next pass.
  void PauseOnValue() { Set(Paused::Value, nullptr); }

 private:
  void Set(Paused paused, IWait* wait);

  Paused paused_ = Paused::Nothing;
  IWait* wait_ = nullptr;
  std::unique_ptr<IWait> ownedWait_;
  bool ended_ = false;
};

}  // namespace Quorvel::Coroutine
