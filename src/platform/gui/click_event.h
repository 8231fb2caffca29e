#pragma once
// ClickEvent: the listeners of a button's click, called in the order they were added.
//
// A listener may be tied to an owner (a scene object or component): once the owner is
// destroyed the listener is dropped unheard, so a click never reaches a destroyed handler.
// Listeners may add and remove listeners while a click is delivered: a removed one is not
// called any more, not even later in the same click; an added one hears the next click.

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/scene/object.h"

namespace Quorvel::Platform {

class ClickEvent {
 public:
  using Listener = std::function<void()>;
  // Names one added listener; 0 names none.
  using Handle = std::uint32_t;

  ClickEvent() = default;
  ClickEvent(const ClickEvent&) = delete;
  ClickEvent& operator=(const ClickEvent&) = delete;

  Handle AddListener(Listener listener);
  Handle AddListener(const Object& owner, Listener listener);
  // False when the handle names no current listener.
  bool RemoveListener(Handle handle);
  void RemoveAllListeners();

  // Calls the listeners. An exception from one stops the delivery and leaves this call;
  // the event stays usable.
  void Invoke();

  // Current listeners (dropped owners not counted once seen).
  std::size_t listenerCount() const;

 private:
  struct Entry {
    Handle handle;  // 0 once removed
    bool owned;
    ObjectId owner;
    Listener listener;
  };
  void Compact();

  // A deque: adding while a listener runs never moves the one that runs.
  std::deque<Entry> entries_;
  Handle nextHandle_ = 1;
  int delivering_ = 0;
  bool hasRemoved_ = false;
};

}  // namespace Quorvel::Platform
