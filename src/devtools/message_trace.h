#pragma once
// MessageTrace: the developer's record of the bus. Every message sent becomes one JSON line:
//   {"frame":312,"code":2,"name":"GetItem","payload":{"type":"int","value":-10}}
// with the payload typed as "int", "float", "bool", "text", "vec2" (value [x, y]) or "none"
// (no value field); any other payload is "other" with its text form. It watches the bus
// through MessageManager's read-only observers and never changes what is delivered; a send
// of a code nobody listens to makes no message and so leaves no line.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/message/msg.h"
#include "devtools/message_code_name.h"
#include "devtools/output_file.h"

namespace Quorvel::Devtools {

// One trace line (without the line break) for `msg` sent in frame `frame`.
std::string TraceLine(std::uint64_t frame, const Message::Msg& msg);

class MessageTrace {
 public:
  using FrameSource = std::function<std::uint64_t()>;

  // Opens (truncates) `file`; std::runtime_error naming the file when it cannot be written.
  // A write that fails later is logged as an error (see OutputFile) and failed() turns true.
  // `frame` tells the frame number of a send.
  MessageTrace(const std::filesystem::path& file, FrameSource frame);
  ~MessageTrace();
  MessageTrace(const MessageTrace&) = delete;
  MessageTrace& operator=(const MessageTrace&) = delete;

  void Write(const Message::Msg& msg);
  void Flush() { out_.Flush(); }
  bool failed() const { return out_.failed(); }
  std::uint64_t lines() const { return lines_; }

 private:
  OutputFile out_;
  FrameSource frame_;
  std::uint64_t lines_ = 0;
};

}  // namespace Quorvel::Devtools
