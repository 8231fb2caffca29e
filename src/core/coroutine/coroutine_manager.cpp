#include "core/coroutine/coroutine_manager.h"

#include <algorithm>
#include <stdexcept>

namespace Quorvel::Coroutine {

std::shared_ptr<Coroutine> CoroutineManager::Start(std::unique_ptr<Routine> routine) {
  if (!routine) throw std::invalid_argument("CoroutineManager::Start: the routine is empty");
  auto coroutine = std::allocate_shared<Coroutine>(PoolAllocator<Coroutine>(), std::move(routine));
  coroutine->listed_ = true;
  coroutineList.push_back(coroutine);
  return coroutine;
}

void CoroutineManager::Reserve(std::size_t routines) {
  // Each running routine takes a large block and up to three small ones (its wrapper with the
  // shared count, its run list node and a mark).
  BlockPool::Reserve(3 * routines, routines);
}

void CoroutineManager::Stop(const std::shared_ptr<Coroutine>& coroutine) {
  // A wrapper that already left the list never comes back, so a mark for it would only pile up.
  if (!coroutine || !coroutine->listed_ || IsMarked(coroutine.get())) return;
  coroutinesToStop.push_back(coroutine.get());
}

void CoroutineManager::Clear() {
  for (const auto& coroutine : coroutineList) coroutine->listed_ = false;
  coroutineList.clear();
  coroutinesToStop.clear();
}

void CoroutineManager::UpdateCoroutine() {
  // Nodes appended while walking are reached too; erasing a node leaves the others valid.
  for (auto node = coroutineList.begin(); node != coroutineList.end();) {
    Coroutine& coroutine = **node;
    if (coroutine.IsEmpty() || IsMarked(&coroutine) || !coroutine.Advance()) {
      node = Remove(node);
    } else {
      ++node;
    }
  }
}

bool CoroutineManager::IsMarked(const Coroutine* coroutine) const {
  return !coroutinesToStop.empty() && std::find(coroutinesToStop.begin(), coroutinesToStop.end(),
                                                coroutine) != coroutinesToStop.end();
}

CoroutineManager::RunList::iterator CoroutineManager::Remove(RunList::iterator node) {
  (*node)->listed_ = false;
  coroutinesToStop.remove(node->get());
  return coroutineList.erase(node);
}

}  // namespace Quorvel::Coroutine
