#include "core/coroutine/routine.h"

namespace Quorvel::Coroutine {

bool Routine::Step() {
  if (ended_) return false;
  Set(Paused::Nothing, nullptr);
  ended_ = true;  // stays so when MoveNext raises
  const bool paused = MoveNext();
  ended_ = !paused;
  return paused;
}

void Routine::PauseOn(IWait& wait) { Set(Paused::Wait, &wait); }

void Routine::PauseOn(std::unique_ptr<IWait> wait) {
  IWait* raw = wait.get();
  // Keep the previous owned wait until the new one is in place: it may be the same object.
  std::unique_ptr<IWait> previous = std::move(ownedWait_);
  ownedWait_ = std::move(wait);
  paused_ = raw ? Paused::Wait : Paused::Nothing;
  wait_ = raw;
}

void Routine::Set(Paused paused, IWait* wait) {
  paused_ = paused;
  wait_ = wait;
}

}  // namespace Quorvel::Coroutine
