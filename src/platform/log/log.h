#pragma once
// The engine's log: information, warning, error and critical lines on spdlog. A critical line
// is a broken invariant (platform/log/assert.h) just before the program aborts.
//
// Messages may carry rich-text colour tags (<color=#FF0000>..</color>, <color=red>..</color>):
// a terminal shows them as ANSI colours, a log file gets the plain text. A Log::Capture
// collects the lines written while it lives, for tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel::Platform::Log {

enum class Level { Info, Warning, Error, Critical };

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
// Flushed at once: the program is about to stop.
void Critical(std::string_view message);
void Write(Level level, std::string_view message);
// A line for the reader of the terminal, on stdout as it is (scripts read these), and an
// information line in the log file.
void Print(std::string_view message);
// Lines written at `level` since the process started.
std::uint64_t LinesWritten(Level level);

struct Options {
  // Empty: console only. Lines written before the first log file was configured (the first
  // 200) are written to it first, so the file tells the whole run.
  std::string filePath;
  // Colours on the console: follow whether stderr is a terminal, or force them off.
  bool consoleColors = true;
  bool console = true;
};
// Sets the sinks; may be called again (the last call wins). Throws std::runtime_error naming
// the file when the log file cannot be opened.
void Configure(const Options& options);
// True once a write to the configured log file has failed (a full disk); the failure is
// logged as an error on the console, and the file gets no more lines.
bool FileWriteFailed();

struct Line {
  Level level;
  std::string text;   // as given, tags included
  std::string plain;  // tags stripped
};

// Collects every line written while it lives (captures nest; each sees all lines).
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  // Lines at `level` whose plain text contains `text`.
  std::size_t Count(Level level, std::string_view text) const;
  bool Contains(Level level, std::string_view text) const { return Count(level, text) > 0; }
  void Clear() { lines_.clear(); }

 private:
  friend void Write(Level, std::string_view);
  std::vector<Line> lines_;
};

// Rich-text colour tags.
std::string StripColorTags(std::string_view text);
std::string ColorTagsToAnsi(std::string_view text);

}  // namespace Quorvel::Platform::Log
