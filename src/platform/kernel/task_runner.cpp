#include "platform/app/routine_runner.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

std::uint32_t RoutineRunner::Start(Component& owner, Step step) {
  RefBase ref;
  ref.Reset(owner.id());
  routines_.push_back({nextId_, ref, std::move(step)});
  return nextId_++;
}

void RoutineRunner::Stop(std::uint32_t id) {
  for (Routine& r : routines_)
    if (r.id == id) r.stopped = true;
}

void RoutineRunner::StopAll(const Component& owner) {
  for (Routine& r : routines_)
    if (r.owner.id() == owner.id()) r.stopped = true;
}

bool RoutineRunner::IsRunning(std::uint32_t id) const {
  return std::any_of(routines_.begin(), routines_.end(),
                     [&](const Routine& r) { return r.id == id && !r.stopped; });
}

void RoutineRunner::Advance() {
  const std::size_t count = routines_.size();  // started during this pass: next pass
  for (std::size_t i = 0; i < count; ++i) {
    auto* owner = static_cast<Component*>(routines_[i].owner.object());
    if (routines_[i].stopped) continue;
    if (!owner || !owner->gameObject().activeInHierarchy()) {
      routines_[i].stopped = true;
      continue;
    }
    try {
      // Moved out for the call: the step may start routines and grow the list.
      Step step = std::move(routines_[i].step);
      const bool again = step();
      routines_[i].step = std::move(step);
      if (!again) routines_[i].stopped = true;
    } catch (const std::exception& e) {
      routines_[i].stopped = true;
      Log::Error(fmt::format("routine of {} on '{}' failed: {}", owner->TypeName(),
                             owner->gameObject().name(), e.what()));
    }
  }
  std::erase_if(routines_, [](const Routine& r) { return r.stopped; });
}

}  // namespace Quorvel::Platform
