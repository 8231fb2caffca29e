/*
 * Keeps listeners in a queue and marks a removed one by zeroing its handle, leaving the erasing to
 * Compact. Invoke walks the queue by index, so entries must keep their places until the outermost
 * delivery has ended. Owners are looked up by id at each click, not held.
 */
#include "platform/gui/click_event.h"

#include <algorithm>

namespace Quorvel::Platform {

ClickEvent::Handle ClickEvent::AddListener(Listener listener) {
  entries_.push_back({nextHandle_, false, {}, std::move(listener)});
  return nextHandle_++;
}

ClickEvent::Handle ClickEvent::AddListener(const Object& owner, Listener listener) {
  entries_.push_back({nextHandle_, true, owner.id(), std::move(listener)});
  return nextHandle_++;
}

bool ClickEvent::RemoveListener(Handle handle) {
  // Removed entries that still wait in the queue have handle 0, so a search for 0 would match one
  // of them.
  if (handle == 0) return false;
  for (Entry& e : entries_) {
    if (e.handle != handle) continue;
    e.handle = 0;
    hasRemoved_ = true;
    Compact();
    return true;
  }
  return false;
}

void ClickEvent::RemoveAllListeners() {
  for (Entry& e : entries_) e.handle = 0;
  hasRemoved_ = !entries_.empty();
  Compact();
}

void ClickEvent::Invoke() {
  struct Delivery {
    ClickEvent& event;
    explicit Delivery(ClickEvent& e) : event(e) { ++event.delivering_; }
    ~Delivery() {
      // Runs on an exception too, so the count cannot stay raised and block Compact; with nested
      // clicks only the outermost one erases.
      --event.delivering_;
      event.Compact();
    }
  } delivery(*this);
  // Listeners added during this click sit past `count` and wait for the next one.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (e.handle == 0) continue;
    if (e.owned && !Object::Resolve(e.owner)) {
      e.handle = 0;
      hasRemoved_ = true;
      continue;
    }
    e.listener();
  }
}

std::size_t ClickEvent::listenerCount() const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(),
      [](const Entry& e) { return e.handle != 0 && (!e.owned || Object::Resolve(e.owner)); }));
}

void ClickEvent::Compact() {
  // Never while a listener runs: erasing could destroy the one that runs.
  if (delivering_ > 0 || !hasRemoved_) return;
  std::erase_if(entries_, [](const Entry& e) { return e.handle == 0; });
  hasRemoved_ = false;
}

}  // namespace Quorvel::Platform
