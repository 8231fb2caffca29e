/*
 * Keeps a list of step functions, each tied to an owner component, and runs them in start order.
 * Stopping only marks a task; Advance skips marked tasks and erases them at the end of its pass,
 * so indices stay valid while steps run.
 */
#include "platform/kernel/task_runner.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

std::uint32_t TaskRunner::Start(Component& owner, Step step) {
  RefBase ref;
  ref.Reset(owner.id());
  tasks_.push_back({nextId_, ref, std::move(step)});
  return nextId_++;
}

void TaskRunner::Stop(std::uint32_t id) {
  for (Task& r : tasks_)
    if (r.id == id) r.stopped = true;
}

void TaskRunner::StopAll(const Component& owner) {
  for (Task& r : tasks_)
    if (r.owner.id() == owner.id()) r.stopped = true;
}

bool TaskRunner::IsRunning(std::uint32_t id) const {
  return std::any_of(tasks_.begin(), tasks_.end(),
                     [&](const Task& r) { return r.id == id && !r.stopped; });
}

void TaskRunner::Advance() {
  const std::size_t count = tasks_.size();  // started during this pass: next pass
  for (std::size_t i = 0; i < count; ++i) {
    auto* owner = static_cast<Component*>(tasks_[i].owner.object());
    if (tasks_[i].stopped) continue;
    // Deactivation ends the task for good; reactivating the owner does not resume it.
    if (!owner || !owner->gameObject().activeInHierarchy()) {
      tasks_[i].stopped = true;
      continue;
    }
    try {
      // Moved out for the call: the step may start tasks and grow the list.
      Step step = std::move(tasks_[i].step);
      const bool again = step();
      // Indexed again because the step may have reallocated the list. A Stop made by the step on
      // itself still holds, since stopped is never set back to false.
      tasks_[i].step = std::move(step);
      if (!again) tasks_[i].stopped = true;
    } catch (const std::exception& e) {
      // The moved-out step is not put back, so the task must not run again.
      tasks_[i].stopped = true;
      Log::Error(fmt::format("task of {} on '{}' failed: {}", owner->TypeName(),
                             owner->gameObject().name(), e.what()));
    }
  }
  std::erase_if(tasks_, [](const Task& r) { return r.stopped; });
}

}  // namespace Quorvel::Platform
