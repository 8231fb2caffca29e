#pragma once
// MessageLog: the last messages on the bus, for the developer overlay. A read-only observer
// of the bus while it is attached; a fixed ring of entries, newest last.

#include <array>
#include <cstdint>
#include <string>

#include "core/message/msg.h"

namespace Quorvel::Devtools {

class MessageLog {
 public:
  static constexpr std::size_t kCapacity = 16;

  struct Entry {
    std::uint64_t frame = 0;
    int code = 0;
    std::string payload;
  };

  MessageLog() = default;
  ~MessageLog() { Detach(); }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  void Attach();
  void Detach();
  bool attached() const { return observer_ != 0; }

  void Record(const Message::Msg& msg);
  std::size_t size() const { return count_ < kCapacity ? count_ : kCapacity; }
  // 0 is the oldest kept.
  const Entry& at(std::size_t i) const;

 private:
  std::array<Entry, kCapacity> ring_{};
  std::size_t count_ = 0;
  int observer_ = 0;
};

// The name of a game code ("GetItem", "Walk", ...), or "?".
const char* CodeName(int code);

}  // namespace Quorvel::Devtools
