/*
 * Gives a routine one pass; false tells the scheduler to drop its wrapper.
 */
#include "core/coroutine/coroutine.h"

namespace Quorvel::Coroutine {

bool Coroutine::Advance() {
  if (!_routine) return false;
  if (IWait* wait = _routine->CurrentWait(); wait && !wait->Tick()) return true;
  return _routine->Step();
}

}  // namespace Quorvel::Coroutine
