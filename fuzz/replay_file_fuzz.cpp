// The replay file reader on any bytes: no crash, no sanitizer report; a text is either
// refused with InputRecordingError naming "fuzz:LINE:" or read, and what was read writes
// back (frame lines, header) into a text that reads the same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "devtools/input_recording.h"

using Quorvel::Devtools::FrameLine;
using Quorvel::Devtools::InputRecording;
using Quorvel::Devtools::InputRecordingError;
using Quorvel::Devtools::ParseInputRecording;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  InputRecording rec;
  try {
    rec = ParseInputRecording(text, "fuzz");
  } catch (const InputRecordingError& e) {
    if (std::string_view(e.what()).substr(0, 5) != "fuzz:") __builtin_trap();
    return 0;
  }
  std::string again =
      "quorvel-input " + std::to_string(Quorvel::Devtools::kInputRecordingVersion) + "\nseed " +
      std::to_string(rec.header.seed) + "\nscreen " + std::to_string(rec.header.screenWidth) + " " +
      std::to_string(rec.header.screenHeight) + "\nassets " + rec.header.assetVersion + "\n";
  Quorvel::Platform::InputState before;
  for (std::size_t i = 0; i < rec.frames.size(); ++i) {
    again += FrameLine(i, before, rec.frames[i]) + "\n";
    before = rec.frames[i];
  }
  again += "end " + std::to_string(rec.frames.size()) + "\n";
  const InputRecording back = ParseInputRecording(again, "again");  // throws (found) if not
  if (back.frames.size() != rec.frames.size()) __builtin_trap();
  for (std::size_t i = 0; i < rec.frames.size(); ++i)
    if (back.frames[i].pointerHeld != rec.frames[i].pointerHeld ||
        back.frames[i].pointerPosition != rec.frames[i].pointerPosition ||
        back.frames[i].keys != rec.frames[i].keys || back.frames[i].stick != rec.frames[i].stick)
      __builtin_trap();
  return 0;
}
