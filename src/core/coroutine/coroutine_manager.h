#pragma once
// CoroutineManager: the game's own scheduler. Routines are advanced once per pass, in order
// of start; the game manager runs one pass per frame. Removal during the walk is cheap (a
// linked list), and a routine started during a pass is appended and advanced in that pass.
// Nothing here catches: an error from a step or a wait leaves the pass and skips its rest.

#include <list>
#include <memory>

#include "core/coroutine/block_pool.h"
#include "core/coroutine/coroutine.h"
#include "core/singleton.h"

namespace Quorvel::Coroutine {

class CoroutineManager : public Manager::Singleton<CoroutineManager> {
 public:
  // Wraps and appends `routine`; nothing of it runs before the next pass reaches it.
  std::shared_ptr<Coroutine> Start(std::unique_ptr<Routine> routine);
  template <class R, class... Args>
  std::shared_ptr<Coroutine> Start(Args&&... args) {
    return Start(std::make_unique<R>(std::forward<Args>(args)...));
  }

  // Marks `coroutine`: the pass that reaches it drops it without advancing it.
  void Stop(const std::shared_ptr<Coroutine>& coroutine);
  // A bare routine is not tracked back to its wrapper: this has no effect.
  void Stop(const Routine&) {}

  // Drops every routine, running or marked: for a new session in the same process, whose
  // routines must not reach into the objects of the last one.
  void Clear();

  // One pass over the run list.
  void UpdateCoroutine();

  // Readies the memory of `routines` routines running at once, so that starting them takes
  // nothing from the heap.
  static void Reserve(std::size_t routines);

  std::size_t RunningCount() const { return coroutineList.size(); }
  std::size_t MarkedCount() const { return coroutinesToStop.size(); }

 private:
  friend class Manager::Singleton<CoroutineManager>;
  CoroutineManager() = default;

  using RunList = std::list<std::shared_ptr<Coroutine>, PoolAllocator<std::shared_ptr<Coroutine>>>;
  using MarkList = std::list<const Coroutine*, PoolAllocator<const Coroutine*>>;

  bool IsMarked(const Coroutine* coroutine) const;
  // Takes the node out of the run list and forgets any mark on its wrapper.
  RunList::iterator Remove(RunList::iterator node);

  RunList coroutineList;
  MarkList coroutinesToStop;
};

}  // namespace Quorvel::Coroutine
