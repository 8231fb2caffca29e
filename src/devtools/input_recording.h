#pragma once
// Input recordings: the input of every frame (simulation step) of a session, for --record and
// --replay.
//
// The file is plain text, one item per line; blank lines and lines starting with '#' are
// ignored. A header of four lines in this order:
//   quorvel-input 2          format name and version (1, without sticks, is read as well)
//   seed 42                  the random seed the session ran with
//   screen 540 960           screen width and height in pixels
//   assets 0.1.0-1a2b3c4d    the asset version (see AssetVersion)
// then one line per frame, frames numbered from 0 without gaps:
//   <frame> <pointer> <x> <y> <keys> [<stick>]
//   pointer  '-' up, 'D' went down this frame, 'H' held, 'U' went up this frame
//   x y      pointer position in screen pixels from the lower left
//   keys     the keys held, joined by '+' (Space+A), or '-' for none
//   stick    a game controller stick's sideways push, -1..1, when not at rest (version 2)
// and last the line "end <frame count>", so a cut-off file is told from a finished one.
//
// Reading checks everything and throws InputRecordingError naming the line; it never
// trusts a count or a number it was given. A file is at most kMaxRecordingBytes (a ten-level
// session records about half a megabyte) and a line at most kMaxRecordingLineBytes (a frame
// line is never much over a hundred), so no file can make the reader hold more than that.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "devtools/output_file.h"
#include "platform/input/input_state.h"

namespace Quorvel::Devtools {

struct InputRecordingHeader {
  int version = 2;
  std::uint64_t seed = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  std::string assetVersion;
};

struct InputRecording {
  InputRecordingHeader header;
  std::vector<Platform::InputState> frames;
};

class InputRecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kInputRecordingVersion = 2;
inline constexpr std::size_t kMaxRecordingBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxRecordingLineBytes = 1024;

// Parses a recording; `source` names it in errors ("run.qin:12: ...").
InputRecording ParseInputRecording(std::string_view text, std::string_view source);
// Reads and parses a file; InputRecordingError also when it cannot be read.
InputRecording ReadInputRecording(const std::filesystem::path& file);

// The text of one frame line, without the line break. `before` is the previous frame.
std::string FrameLine(std::size_t frame, const Platform::InputState& before,
                      const Platform::InputState& now);

// Writes a recording as it happens: the header at once, a line per frame, the end line on
// Finish (or destruction). A session that dies leaves a file without its end line, which
// reads as truncated; one that cannot write logs an error (see OutputFile) and failed() turns
// true.
class InputRecorder {
 public:
  InputRecorder(const std::filesystem::path& file, const InputRecordingHeader& header);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  void Add(const Platform::InputState& frame);
  void Finish();
  std::size_t frames() const { return frames_; }
  bool failed() const { return out_.failed(); }

 private:
  OutputFile out_;
  Platform::InputState last_;
  std::size_t frames_ = 0;
  bool finished_ = false;
};

// An input source that hands on what another source reports and records every frame.
class RecordingInput final : public Platform::InputSource {
 public:
  RecordingInput(std::unique_ptr<Platform::InputSource> inner,
                 std::unique_ptr<InputRecorder> recorder)
      : inner_(std::move(inner)), recorder_(std::move(recorder)) {}
  void Sample(Platform::InputState& state) override {
    inner_->Sample(state);
    recorder_->Add(state);
  }
  Platform::InputSource& inner() const { return *inner_; }
  InputRecorder& recorder() const { return *recorder_; }

 private:
  std::unique_ptr<Platform::InputSource> inner_;
  std::unique_ptr<InputRecorder> recorder_;
};

}  // namespace Quorvel::Devtools
