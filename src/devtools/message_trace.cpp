/*
 * Formats bus messages as JSON lines and appends them to a file. Write asks the frame source for a
 * number, TraceLine builds the object with Payload's typed value inside, and OutputFile does the
 * writing.
 */
#include "devtools/message_trace.h"

#include <fmt/format.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "flow/enums.h"

namespace Quorvel::Devtools {

namespace {

nlohmann::ordered_json Payload(const Message::Box& data) {
  if (!data.HasValue()) return {{"type", "none"}};
  if (data.Is<int>()) return {{"type", "int"}, {"value", data.As<int>()}};
  if (data.Is<float>()) return {{"type", "float"}, {"value", data.As<float>()}};
  // Doubles share the "float" label, so a reader of the trace cannot tell the two apart.
  if (data.Is<double>()) return {{"type", "float"}, {"value", data.As<double>()}};
  if (data.Is<bool>()) return {{"type", "bool"}, {"value", data.As<bool>()}};
  if (data.Is<std::string>()) return {{"type", "text"}, {"value", data.As<std::string>()}};
  if (data.Is<glm::vec2>()) {
    const glm::vec2& v = data.As<glm::vec2>();
    // The JSON library reads a list of pairs that start with a string as an object, and {v.x, v.y}
    // as an array.
    return {{"type", "vec2"}, {"value", {v.x, v.y}}};
  }
  return {{"type", "other"}, {"text", data.ToString()}};
}

}  // namespace

std::string TraceLine(std::uint64_t frame, const Message::Msg& msg) {
  // Field order is fixed (ordered_json) so traces diff line by line.
  nlohmann::ordered_json line;
  line["frame"] = frame;
  line["code"] = msg.Type();
  line["name"] = MessageCodeName(msg.Type());
  line["payload"] = Payload(msg.Data());
  // A text payload is the one outside input here; replace anything that is not UTF-8.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

MessageTrace::MessageTrace(const std::filesystem::path& file, FrameSource frame)
    : out_("--trace", file), frame_(std::move(frame)) {}

MessageTrace::~MessageTrace() { out_.Close(); }

void MessageTrace::Write(const Message::Msg& msg) {
  // Calling an empty std::function would throw, so a trace without a frame source writes 0.
  out_.Write(TraceLine(frame_ ? frame_() : 0, msg) + '\n');
  ++lines_;
}

}  // namespace Quorvel::Devtools
