#pragma once
// MessageManager: the process-wide message bus. Components register listeners under integer
// codes; a send calls every listener of its code, in registration order, on the sender's
// stack, before it returns. A listener that fails is logged and the rest of that send's
// chain is skipped; the sender never sees the error.

#include <functional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/message/msg.h"
#include "core/message/msg_deletege.h"
#include "core/singleton.h"

namespace Quorvel::Message {

class MessageManager : public Manager::Singleton<MessageManager> {
 public:
  using MsgDeletege = Message::MsgDeletege;

  // Appends `handle` to the chain under `type`; an empty handle is ignored.
  void RegisterListener(int type, const MsgDeletege& handle);
  // Takes the last occurrence of `handle` out of the chain under `type`; the entry stays, maybe
  // empty. An empty handle is ignored; a `type` without an entry throws std::out_of_range.
  void RemoveListener(int type, const MsgDeletege& handle);

  // Delivers `data` to the listeners of `type` (see the class comment). Nothing is made when
  // no one registered the code.
  template <class T>
  void SendMsg(int type, T&& data) {
    const auto it = MsgMap.find(type);
    if (it == MsgMap.end()) return;
    Deliver(it->second, Msg(type, Box(std::forward<T>(data))));
  }
  void SendMsg(int type) {
    const auto it = MsgMap.find(type);
    if (it == MsgMap.end()) return;
    Deliver(it->second, Msg(type, Box()));
  }

  // Enumeration codes are converted to their plain integer.
  template <class E>
  requires std::is_enum_v<E>
  void RegisterListener(E type, const MsgDeletege& handle) {
    RegisterListener(static_cast<int>(type), handle);
  }
  template <class E>
  requires std::is_enum_v<E>
  void RemoveListener(E type, const MsgDeletege& handle) {
    RemoveListener(static_cast<int>(type), handle);
  }
  template <class E, class... T>
  requires std::is_enum_v<E>
  void SendMsg(E type, T&&... data) { SendMsg(static_cast<int>(type), std::forward<T>(data)...); }

  // Drops every entry.
  void Clear() { MsgMap.clear(); }

  // The chain under `type`; empty when there is none.
  MsgDeletege Listeners(int type) const;

  // Read-only observers (the developer overlay): told of every message delivered, before its
  // listeners, and never part of any chain, so they change no order and skip nothing. An
  // observer must not throw. Returns an id for RemoveObserver.
  using Observer = std::function<void(const Msg&)>;
  int AddObserver(Observer observer);
  void RemoveObserver(int id);

 private:
  friend class Manager::Singleton<MessageManager>;
  MessageManager() = default;

  // Runs a copy of the stored chain, so changes made by listeners apply from the next send.
  static void Deliver(MsgDeletege chain, const Msg& msg);

  std::unordered_map<int, MsgDeletege> MsgMap;
  inline static std::vector<std::pair<int, Observer>> observers_;
  inline static int nextObserver_ = 1;
};

}  // namespace Quorvel::Message
