/*
 * Keeps recent bus messages in a ring that Record overwrites in turn. count_ only grows, and both
 * the write slot and the oldest entry are derived from it. An observer_ of 0 means detached.
 */
#include "devtools/message_log.h"

#include "core/message/message_manager.h"
#include "devtools/message_code_name.h"
#include "platform/kernel/clock.h"

namespace Quorvel::Devtools {

void MessageLog::Attach() {
  if (observer_ != 0) return;
  observer_ = Message::MessageManager::Instance().AddObserver(
      [this](const Message::Msg& msg) { Record(msg); });
}

void MessageLog::Detach() {
  if (observer_ == 0) return;
  Message::MessageManager::Instance().RemoveObserver(observer_);
  observer_ = 0;
}

void MessageLog::Record(const Message::Msg& msg) {
  Entry& e = ring_[count_ % kCapacity];
  e.frame = Platform::Time::frameCount();
  e.code = msg.Type();
  e.payload = msg.Data().ToString();
  ++count_;
}

const MessageLog::Entry& MessageLog::at(std::size_t i) const {
  // After 20 messages the oldest kept is in slot 20 % 16 = 4, and at(15) wraps to slot 3, the
  // newest.
  const std::size_t first = count_ < kCapacity ? 0 : count_ % kCapacity;
  return ring_[(first + i) % kCapacity];
}

const char* CodeName(int code) {
  const std::string_view name = MessageCodeName(code);
  return name.empty() ? "?" : name.data();
}

}  // namespace Quorvel::Devtools
