#pragma once
// MsgDeletege: a listener of the message bus, an ordered chain of callables that each take a
// Msg. Joining appends, the same callable may occur several times (it is then called as
// often), and removing takes out the last occurrence. Chains are immutable values: joining or
// removing makes a new chain, so a copy taken before a change keeps running the old one.
//
// A callable is one of
//   - a free function:                  MsgDeletege(&OnWalk)
//   - a member function of an object:   MsgDeletege(this, &RunningPanel::Walk)
//   - any other callable (a lambda...): MsgDeletege::From([&](const Msg& m) { ... })
// and its identity, for removal, is the function; the object and member function; or, for
// other callables, the one shared copy made by From (copies of that MsgDeletege match).
// A member function bound to an engine object (a component) holds the object by id: once the
// object is destroyed the callable is skipped instead of calling into freed memory.

#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/coroutine/block_pool.h"
#include "core/message/msg.h"
#include "platform/scene/object.h"

namespace Quorvel::Message {

class MsgDeletege {
 public:
  using Function = void (*)(const Msg&);

  MsgDeletege() = default;
  MsgDeletege(std::nullptr_t) {}
  MsgDeletege(Function function);

  template <class C>
  MsgDeletege(C* object, void (C::*method)(const Msg&)) : MsgDeletege(MakeMember(object, method)) {}
  template <class C>
  MsgDeletege(C& object, void (C::*method)(const Msg&)) : MsgDeletege(&object, method) {}

  template <class F>
  static MsgDeletege From(F&& callable) {
    using Fn = std::decay_t<F>;
    static_assert(std::is_invocable_v<Fn&, const Msg&>, "a listener takes one const Msg&");
    auto shared = std::make_shared<Fn>(std::forward<F>(callable));
    Callable c;
    c.call = [](const Callable& self, const Msg& msg) { (*static_cast<Fn*>(self.target))(msg); };
    c.target = shared.get();
    c.keep = std::move(shared);
    return MsgDeletege(std::move(c));
  }

  bool IsEmpty() const { return !chain_ || chain_->empty(); }
  explicit operator bool() const { return !IsEmpty(); }
  std::size_t Count() const { return chain_ ? chain_->size() : 0; }

  // Joining: this chain followed by `other`'s.
  friend MsgDeletege operator+(const MsgDeletege& a, const MsgDeletege& b);
  // Removing: the last occurrence of `b`'s chain (as a run of callables) taken out of `a`;
  // `a` unchanged when it does not occur.
  friend MsgDeletege operator-(const MsgDeletege& a, const MsgDeletege& b);
  MsgDeletege& operator+=(const MsgDeletege& b) { return *this = *this + b; }
  MsgDeletege& operator-=(const MsgDeletege& b) { return *this = *this - b; }
  // Same callables in the same order.
  friend bool operator==(const MsgDeletege& a, const MsgDeletege& b);

  // Calls every callable in order with `msg`; an error stops the rest and propagates.
  void operator()(const Msg& msg) const;

 private:
  struct Callable {
    using Call = void (*)(const Callable& self, const Msg& msg);
    Call call = nullptr;
    void* target = nullptr;       // the object or shared callable; null when by id
    Platform::ObjectId objectId;  // an engine object, resolved on every call
    alignas(void*) unsigned char method[2 * sizeof(void*)] = {};  // member function bytes
    std::shared_ptr<void> keep;                                   // owns a callable made by From

    bool SameAs(const Callable& o) const {
      return call == o.call && target == o.target && objectId == o.objectId &&
             std::memcmp(method, o.method, sizeof method) == 0;
    }
  };
  // Chains come from the block pool: one replaced in play (a listener taking itself out)
  // takes the blocks the chains replaced before it gave back, not the heap's.
  using Chain = std::vector<Callable, Coroutine::PoolAllocator<Callable>>;
  static std::shared_ptr<Chain> NewChain();

  explicit MsgDeletege(Callable callable);
  explicit MsgDeletege(std::shared_ptr<const Chain> chain) : chain_(std::move(chain)) {}

  template <class C>
  static Callable MakeMember(C* object, void (C::*method)(const Msg&)) {
    using Method = void (C::*)(const Msg&);
    static_assert(sizeof(Method) <= sizeof(Callable::method));
    Callable c;
    std::memcpy(c.method, &method, sizeof method);
    if constexpr (std::is_base_of_v<Platform::Object, C>) {
      c.objectId = object->id();
      c.call = [](const Callable& self, const Msg& msg) {
        Platform::Object* live = Platform::Object::Resolve(self.objectId);
        if (!live) return;  // the object was destroyed
        Method m;
        std::memcpy(&m, self.method, sizeof m);
        (static_cast<C*>(live)->*m)(msg);
      };
    } else {
      c.target = object;
      c.call = [](const Callable& self, const Msg& msg) {
        Method m;
        std::memcpy(&m, self.method, sizeof m);
        (static_cast<C*>(self.target)->*m)(msg);
      };
    }
    return c;
  }

  std::shared_ptr<const Chain> chain_;  // null or non-empty
};

}  // namespace Quorvel::Message
