#pragma once
// Coroutine: the scheduler's wrapper of one routine. Advance() gives the routine one pass:
// a wait it paused on is ticked, and only once the wait is over (or when it paused on no wait
// at all) does the routine's next step run, in that same pass.

#include <memory>

#include "core/coroutine/routine.h"

namespace Quorvel::Coroutine {

class CoroutineManager;

class Coroutine {
 public:
  explicit Coroutine(std::unique_ptr<Routine> routine) : _routine(std::move(routine)) {}

  // One pass; false when the wrapper is finished.
  bool Advance();
  // Drops the routine: the next advance reports finished.
  void Stop() { _routine.reset(); }

  bool IsEmpty() const { return !_routine; }
  // In the scheduler's run list (from Start until the pass that removes it).
  bool IsListed() const { return listed_; }

 private:
  friend class CoroutineManager;

  std::unique_ptr<Routine> _routine;
  bool listed_ = false;
};

}  // namespace Quorvel::Coroutine
