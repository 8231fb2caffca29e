#pragma once
// Engine tasks: steps run once per frame after the components' per-frame steps, until the
// step returns false or its owner is destroyed or deactivated. (The game's own scheduler,
// which counts passes, is Coroutine::Routine in core/coroutine/.)

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/component.h"

namespace Quorvel::Platform {

class TaskRunner {
 public:
  using Step = std::function<bool()>;  // true: run again next frame

  // Room for the few tasks that run at once, so that starting one in play allocates nothing.
  TaskRunner() { tasks_.reserve(16); }

  // Returns an id for Stop. The first step runs in the next task pass.
  std::uint32_t Start(Component& owner, Step step);
  void Stop(std::uint32_t id);
  void StopAll(const Component& owner);
  bool IsRunning(std::uint32_t id) const;
  std::size_t count() const { return tasks_.size(); }

  void Advance();

 private:
  struct Task {
    std::uint32_t id;
    RefBase owner;
    Step step;
    bool stopped = false;
  };
  std::vector<Task> tasks_;
  std::uint32_t nextId_ = 1;
};

}  // namespace Quorvel::Platform
