/*
 * Turns per-frame input into the recording's text and back. Reading goes from ReadInputRecording,
 * which loads the bytes under size limits, to ParseInputRecording, which pulls words through a
 * LineReader: header, frames, end line. Writing goes through InputRecorder, whose constructor
 * writes the header, Add one FrameLine per frame, and Finish the count. Both directions share
 * kKeyNames, and both derive the pointer letter from two neighbouring frames, so each keeps the
 * previous state.
 */
#include "devtools/input_recording.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Quorvel::Devtools {
namespace {

using Platform::InputState;
using Platform::KeyCode;

// Indexed by KeyCode's numeric value, so the order must be the enum's order; the size check below
// cannot notice two swapped names. The names are also the file's vocabulary: renaming one makes
// recordings that use the old name unreadable.
constexpr auto kKeyNames = std::to_array<std::string_view>(
    {"Space", "Return", "Escape", "F11", "A", "D", "O", "P", "Left", "Right", "Up", "Down", "F1",
     "PadA", "PadStart", "PadLeft", "PadRight"});
// A key added to KeyCode needs its name here, or recordings would drop it.
static_assert(kKeyNames.size() == static_cast<std::size_t>(KeyCode::kCount));
constexpr std::string_view kMagic = "quorvel-input";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The whitespace-separated words of a line. A stray carriage return is blank too, or it could
// become a word (an asset version) that does not survive being written back.
std::vector<std::string_view> Words(std::string_view line) {
  // The words are views into the line, so they last only as long as the text given to the parser.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Trailing blanks leave i equal to start, and no empty word is added.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Succeeds only if the whole word is the number: "12x" stops at the x and fails, as does a value
// out of T's range. Floating-point words such as "nan" can still parse, so callers check
// finiteness or range themselves.
template <class T>
bool ParseNumber(std::string_view word, T& out) {
  const char* end = word.data() + word.size();
#ifdef __EMSCRIPTEN__
  // The browser build's C++ library reads no floating-point numbers with from_chars.
  if constexpr (std::is_floating_point_v<T>) {
    // strtod needs a terminated string, and the word is a view into a longer line.
    const std::string text(word);
    char* stop = nullptr;
    // strtod sets errno only on failure, so a value left by an earlier call would look like an
    // error here.
    errno = 0;
    out = static_cast<T>(std::strtod(text.c_str(), &stop));
    return !text.empty() && errno == 0 && stop == text.c_str() + text.size();
  } else
#endif
  {
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc{} && ptr == end;
  }
}

std::string LineTooLong() {
  return fmt::format("a line longer than {} bytes: not an input recording", kMaxRecordingLineBytes);
}

std::string FileTooLarge() {
  return fmt::format("larger than {} bytes: not an input recording", kMaxRecordingBytes);
}

// Lines with their numbers, comments and blank lines dropped.
class LineReader {
 public:
  LineReader(std::string_view text, std::string_view source) : text_(text), source_(source) {}

  // The next meaningful line, or false at the end of the text.
  bool Next(std::vector<std::string_view>& words) {
    while (pos_ < text_.size()) {
      std::size_t end = text_.find('\n', pos_);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(pos_, end - pos_);
      pos_ = end + 1;
      // Skipped lines count too, so errors name the line an editor shows.
      ++number_;
      // Dropped before the length check, so a line of exactly 1024 bytes passes with either kind
      // of line ending.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.size() > kMaxRecordingLineBytes) Fail(LineTooLong());
      words = Words(line);
      if (words.empty() || words[0].front() == '#') continue;
      return true;
    }
    return false;
  }

  [[noreturn]] void Fail(const std::string& message) const {
    throw InputRecordingError(fmt::format("{}:{}: {}", source_, number_, message));
  }
  [[noreturn]] void FailAtEnd(const std::string& message) const {
    throw InputRecordingError(fmt::format("{}:{}: {}", source_, number_ + 1, message));
  }

 private:
  std::string_view text_;
  std::string_view source_;
  std::size_t pos_ = 0;
  std::size_t number_ = 0;
};

// `count` includes the keyword itself, hence the minus one: 'screen' is checked with 3 and
// reported as needing 2 values.
void ExpectWords(const LineReader& in, const std::vector<std::string_view>& words,
                 std::string_view what, std::size_t count) {
  if (words.size() != count)
    in.Fail(fmt::format("expected '{}' with {} value{}, found {} word{}", what, count - 1,
                        count == 2 ? "" : "s", words.size(), words.size() == 1 ? "" : "s"));
}

// Takes the next meaningful line and insists on its key, so the order of the calls fixes the order
// of the header. Indexing words[0] is valid because Next returns true only with at least one word.
std::vector<std::string_view> HeaderLine(LineReader& in, std::string_view key, std::size_t count) {
  std::vector<std::string_view> words;
  if (!in.Next(words)) in.FailAtEnd(fmt::format("truncated: the header has no '{}' line", key));
  if (words[0] != key)
    in.Fail(fmt::format("expected the header line '{}', found '{}'", key, words[0]));
  ExpectWords(in, words, key, count);
  return words;
}

int ScreenSide(const LineReader& in, std::string_view word) {
  int side = 0;
  if (!ParseNumber(word, side) || side < 16 || side > 16384)
    in.Fail(fmt::format("screen side '{}' is not a whole number of 16..16384 pixels", word));
  return side;
}

// Only sets keys and never clears one, so the caller must pass a fresh state. A repeated name just
// sets its key again.
void ParseKeys(const LineReader& in, std::string_view word, InputState& state) {
  if (word == "-") return;
  std::size_t start = 0;
  // "Space+A" gives "Space" with start moving to 6, then "A" with start moving to 8, past the size
  // of 7. The `<=` lets "A+" reach an empty last name, which is rejected as unknown.
  while (start <= word.size()) {
    std::size_t plus = word.find('+', start);
    if (plus == std::string_view::npos) plus = word.size();
    const std::string_view name = word.substr(start, plus - start);
    bool known = false;
    for (std::size_t k = 0; k < kKeyNames.size(); ++k)
      if (kKeyNames[k] == name) {
        state.SetKey(static_cast<KeyCode>(k), true);
        known = true;
      }
    if (!known) in.Fail(fmt::format("unknown key '{}' (keys are joined by '+')", name));
    start = plus + 1;
  }
}

}  // namespace

InputRecording ParseInputRecording(std::string_view text, std::string_view source) {
  if (text.size() > kMaxRecordingBytes)
    throw InputRecordingError(fmt::format("{}: {}", source, FileTooLarge()));
  LineReader in(text, source);
  InputRecording rec;

  {
    std::vector<std::string_view> words;
    if (!in.Next(words)) in.FailAtEnd("empty: not an input recording");
    // Checked before the word count, so an unrelated file is told it is not a recording rather
    // than that a value is missing.
    if (words[0] != kMagic)
      in.Fail(
          fmt::format("not an input recording: expected '{} {}'", kMagic, kInputRecordingVersion));
    ExpectWords(in, words, kMagic, 2);
    if (!ParseNumber(words[1], rec.header.version) || rec.header.version < 1 ||
        rec.header.version > kInputRecordingVersion)
      in.Fail(fmt::format("format version '{}' is not supported (this program reads 1 to {})",
                          words[1], kInputRecordingVersion));
  }
  {
    const auto words = HeaderLine(in, "seed", 2);
    if (!ParseNumber(words[1], rec.header.seed))
      in.Fail(fmt::format("seed '{}' is not a whole number of 0..2^64-1", words[1]));
  }
  {
    const auto words = HeaderLine(in, "screen", 3);
    rec.header.screenWidth = ScreenSide(in, words[1]);
    rec.header.screenHeight = ScreenSide(in, words[2]);
  }
  // Copied into a string of its own, so the result does not depend on `text` staying alive.
  rec.header.assetVersion = std::string(HeaderLine(in, "assets", 2)[1]);

  // A default state stands for the frame before frame 0, as the recorder's last_ does.
  InputState before;
  std::vector<std::string_view> words;
  while (true) {
    if (!in.Next(words))
      in.FailAtEnd(fmt::format("truncated after {} frame{}: no 'end' line", rec.frames.size(),
                               rec.frames.size() == 1 ? "" : "s"));
    if (words[0] == "end") {
      ExpectWords(in, words, "end", 2);
      std::size_t count = 0;
      if (!ParseNumber(words[1], count) || count != rec.frames.size())
        in.Fail(fmt::format("'end {}' does not match the {} frame{} read", words[1],
                            rec.frames.size(), rec.frames.size() == 1 ? "" : "s"));
      break;
    }
    // Version 1 lines have exactly five words; a sixth is accepted from version 2 on.
    const bool sticks = rec.header.version >= 2;
    if (words.size() != 5 && !(sticks && words.size() == 6))
      in.Fail(fmt::format("a frame line is '<frame> <pointer> <x> <y> <keys>{}', found {} word{}",
                          sticks ? " [<stick>]" : "", words.size(), words.size() == 1 ? "" : "s"));
    std::size_t frame = 0;
    // The number must equal the count of frames read so far, so a gap, a repeat or a swapped line
    // fails at once.
    if (!ParseNumber(words[0], frame) || frame != rec.frames.size())
      in.Fail(fmt::format("expected frame {}, found '{}'", rec.frames.size(), words[0]));

    InputState now;
    const std::string_view phase = words[1];
    // The length test comes first, so phase[0] is never read from a longer word by mistake.
    if (phase.size() != 1 || std::string_view("-DHU").find(phase[0]) == std::string_view::npos)
      in.Fail(fmt::format("pointer '{}' is none of -, D, H, U", phase));
    now.pointerHeld = phase[0] == 'D' || phase[0] == 'H';
    const bool wasDown = phase[0] == 'H' || phase[0] == 'U';
    // The letter states both this frame and the one before: D and '-' need a pointer that was up,
    // H and U one that was held. A 'D' straight after an 'H' is therefore refused.
    if (wasDown != before.pointerHeld)
      in.Fail(fmt::format("pointer '{}' cannot follow a pointer that was {}", phase,
                          before.pointerHeld ? "held" : "up"));
    if (!ParseNumber(words[2], now.pointerPosition.x) ||
        !ParseNumber(words[3], now.pointerPosition.y) || !std::isfinite(now.pointerPosition.x) ||
        !std::isfinite(now.pointerPosition.y))
      in.Fail(
          fmt::format("pointer position '{} {}' is not two finite numbers", words[2], words[3]));
    ParseKeys(in, words[4], now);
    // Written as !(abs <= 1) because a NaN fails every comparison and would slip past `abs > 1`.
    // Zero is refused since FrameLine leaves out a stick at rest.
    if (words.size() == 6 &&
        (!ParseNumber(words[5], now.stick) || !(std::abs(now.stick) <= 1) || now.stick == 0))
      in.Fail(fmt::format("stick '{}' is not a number of -1..1 other than 0", words[5]));
    rec.frames.push_back(now);
    before = now;
  }
  // Next skips blank lines and comments, so those may still follow the end line.
  if (in.Next(words)) in.Fail("text after the 'end' line");
  return rec;
}

InputRecording ReadInputRecording(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::FILE* in = std::fopen(name.c_str(), "rb");
  if (!in) throw InputRecordingError(fmt::format("{}: cannot be read", name));
  // Closes the file on every way out, including the throws below.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(in, &std::fclose);
  // Read in chunks and stop at the first limit passed: a device or a pipe has no size to
  // check up front, and /dev/zero would otherwise be read until memory runs out.
  std::string text;
  std::size_t line = 1;
  std::size_t lineStart = 0;
  char chunk[1 << 16];
  while (true) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, in);
    for (std::size_t i = 0; i < n; ++i)
      if (chunk[i] == '\n') {
        ++line;
        // text has not grown yet, so its size is this chunk's offset. A first chunk "ab\ncd" sets
        // lineStart to 3, leaving 2 bytes of unfinished line.
        lineStart = text.size() + i + 1;
      }
    text.append(chunk, n);
    // Measures only the unfinished last line; a long line that ended inside the chunk is caught by
    // LineReader. At most one chunk is held beyond the limits before a throw.
    if (text.size() - lineStart > kMaxRecordingLineBytes + 1)  // + 1: a '\r' before the '\n'
      throw InputRecordingError(fmt::format("{}:{}: {}", name, line, LineTooLong()));
    if (text.size() > kMaxRecordingBytes)
      throw InputRecordingError(fmt::format("{}: {}", name, FileTooLarge()));
    // A short read means the end or an error, which ferror tells apart after the loop.
    if (n < sizeof chunk) break;
  }
  if (std::ferror(in))
    throw InputRecordingError(fmt::format("{}: cannot be read: {}", name, std::strerror(errno)));
  return ParseInputRecording(text, name);
}

// If the pointer was held and is now up at (10.5, 20.5) with Space and A down, frame 7 reads "7 U
// 10.5 20.5 Space+A". Keys come out in table order, so equal states give equal text.
std::string FrameLine(std::size_t frame, const InputState& before, const InputState& now) {
  const char phase =
      now.pointerHeld ? (before.pointerHeld ? 'H' : 'D') : (before.pointerHeld ? 'U' : '-');
  std::string keys;
  for (std::size_t k = 0; k < kKeyNames.size(); ++k)
    if (now.key(static_cast<KeyCode>(k))) {
      if (!keys.empty()) keys += '+';
      keys += kKeyNames[k];
    }
  if (keys.empty()) keys = "-";
  // {} writes the shortest text that reads back as the same float.
  std::string line = fmt::format("{} {} {} {} {}", frame, phase, now.pointerPosition.x,
                                 now.pointerPosition.y, keys);
  if (now.stick != 0) line += fmt::format(" {}", now.stick);
  return line;
}

// Writes the current format version, not header.version, because FrameLine writes the current
// frame format. The asset version must be a single word without blanks, or HeaderLine will refuse
// the file.
InputRecorder::InputRecorder(const std::filesystem::path& file, const InputRecordingHeader& header)
    : out_("--record", file) {
  out_.Write(fmt::format(
      "{} {}\nseed {}\nscreen {} {}\nassets {}\n# frame pointer(-/D/H/U) x y keys [stick]\n",
      kMagic, kInputRecordingVersion, header.seed, header.screenWidth, header.screenHeight,
      header.assetVersion));
}

InputRecorder::~InputRecorder() { Finish(); }

void InputRecorder::Add(const InputState& frame) {
  if (finished_) return;
  out_.Write(FrameLine(frames_, last_, frame) + '\n');
  // Kept after the line is written, since FrameLine needs the previous frame to choose the next
  // pointer letter.
  last_ = frame;
  ++frames_;
}

// The flag makes a second call do nothing, so an explicit Finish followed by the destructor writes
// one end line. Frames added afterwards are dropped, which keeps the count true.
void InputRecorder::Finish() {
  if (finished_) return;
  finished_ = true;
  out_.Write(fmt::format("end {}\n", frames_));
  out_.Close();
}

}  // namespace Quorvel::Devtools
