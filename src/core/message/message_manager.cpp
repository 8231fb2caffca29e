/*
 * Keeps one listener chain per integer code and runs it on the sender's stack. Registering and
 * removing store a new chain value in the map, while a delivery works on its own copy, so
 * listeners may do either during a send. Exceptions from the chain end in the log.
 */
#include "core/message/message_manager.h"

#include <fmt/format.h>

#include <exception>
#include <stdexcept>

#include "core/extend.h"
#include "core/stack_trace.h"

namespace Quorvel::Message {
namespace {

// The one log line for a failed listener.
void ReportListenerError(const Msg& msg, const std::string& message, const std::string& fullText,
                         const std::string& stackTrace) {
  Util::Tools::Extend::Error(fmt::format("SendMessage: \n{0}, {1}, {2}, {3}, {4}", msg.Type(),
                                         msg.Data().ToString(), message, stackTrace, fullText));
}

}  // namespace

void MessageManager::RegisterListener(int type, const MsgDeletege& handle) {
  if (handle.IsEmpty()) return;
  // A new code gets an empty entry here, so the first registration joins onto an empty chain.
  MsgDeletege& stored = MsgMap[type];
  stored = stored + handle;
}

void MessageManager::RemoveListener(int type, const MsgDeletege& handle) {
  if (handle.IsEmpty()) return;
  const auto it = MsgMap.find(type);
  if (it == MsgMap.end())
    throw std::out_of_range(fmt::format(
        "MessageManager::RemoveListener: no listeners were ever registered under code {}", type));
  it->second = it->second - handle;
}

MessageManager::MsgDeletege MessageManager::Listeners(int type) const {
  const auto it = MsgMap.find(type);
  return it == MsgMap.end() ? MsgDeletege() : it->second;
}

int MessageManager::AddObserver(Observer observer) {
  observers_.emplace_back(nextObserver_, std::move(observer));
  // Returns the id just stored, then advances; a removed observer's id is not handed out again.
  return nextObserver_++;
}

void MessageManager::RemoveObserver(int id) {
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void MessageManager::Deliver(MsgDeletege chain, const Msg& msg) {
  // Removals can leave an empty entry behind; returning here keeps observers from hearing of a
  // message without listeners.
  if (chain.IsEmpty()) return;
  for (const auto& [id, observer] : observers_) observer(msg);
  try {
    chain(msg);
  } catch (const std::exception& e) {
    // The stack has already unwound to this frame, so the trace shows the path to the send.
    const std::string trace = Util::Tools::CurrentStackTrace();
    ReportListenerError(msg, e.what(), Util::Tools::FullErrorText(e, trace), trace);
  } catch (...) {
    const std::string trace = Util::Tools::CurrentStackTrace();
    ReportListenerError(msg, "unknown error", "unknown error", trace);
  }
}

}  // namespace Quorvel::Message
