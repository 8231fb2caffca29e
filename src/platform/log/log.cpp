/*
 * Sends each line through Write to an spdlog logger whose sinks are the console and either a log
 * file or a buffer of early lines. Configure builds a new set of sinks and swaps it in; until then
 * a default set logs to the console and the buffer. The first file sink to open drains that
 * buffer. Sinks cannot log their own failures while locked, so they leave them in a shared record
 * that Write reports afterwards. Print bypasses Write and uses a second logger on the same file
 * sink.
 */
#include "platform/log/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace Quorvel::Platform::Log {
namespace {

// Writes to stderr, turning colour tags into ANSI colours or dropping them.
class ConsoleSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit ConsoleSink(bool colors) : colors_(colors) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    // Tags are handled after formatting, on the whole line with its time and level prefix.
    std::string_view line(formatted.data(), formatted.size());
    const std::string out = colors_ ? ColorTagsToAnsi(line) : StripColorTags(line);
    std::fwrite(out.data(), 1, out.size(), stderr);
  }
  void flush_() override { std::fflush(stderr); }

 private:
  bool colors_;
};

// The lines of the run written while no log file was configured, waiting for the first one.
class EarlyLines {
 public:
  static constexpr std::size_t kMaxLines = 200;
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    // The earliest lines are kept and later ones only counted: 250 lines leave 200 and a note that
    // 50 more were not kept.
    if (lines_.size() < kMaxLines)
      lines_.push_back(std::move(line));
    else
      ++dropped_;
  }
  // The kept lines, once: later files start with their own lines only.
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    // Closed for the rest of the process, so a later Configure without a file buffers nothing.
    open_ = false;
    if (dropped_ > 0)
      lines_.push_back("(" + std::to_string(dropped_) + " more early lines were not kept)\n");
    return std::move(lines_);
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::size_t dropped_ = 0;
  bool open_ = true;
};

EarlyLines& Early() {
  static EarlyLines early;
  return early;
}

class EarlyLineSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    // Stripped here because the file sink writes these lines out as they are.
    Early().Add(StripColorTags(std::string_view(formatted.data(), formatted.size())));
  }
  void flush_() override {}
};

// A failed write to the log file, waiting to be reported (by Write, outside the sinks' locks)
// and remembered for FileWriteFailed.
struct FileFailure {
  std::mutex mutex;
  std::string pending;  // not yet reported
  bool failed = false;
};

FileFailure& FileFailureState() {
  static FileFailure state;
  return state;
}

// Appends plain lines to a file. The first write or flush that fails stops the file (the
// reason goes to the console through Write); the console sink carries on.
class PlainFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit PlainFileSink(const std::string& path)
      : path_(path), file_(std::fopen(path.c_str(), "a")) {
    // Thrown before Take, so the early lines are still there for a later attempt with another
    // path.
    if (!file_) throw std::runtime_error("log: cannot open log file '" + path + "'");
    for (const std::string& line : Early().Take())
      if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) Fail(errno);
    if (std::fflush(file_) != 0) Fail(errno);
  }
  ~PlainFileSink() override {
    if (file_) std::fclose(file_);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // The stream stays open after a failure, but nothing more is written to it.
    if (failed_) return;
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    const std::string out = StripColorTags(std::string_view(formatted.data(), formatted.size()));
    // Flushed at once: a crash must not eat the last lines.
    if (std::fwrite(out.data(), 1, out.size(), file_) != out.size() || std::fflush(file_) != 0)
      Fail(errno);
  }
  void flush_() override {
    if (!failed_ && std::fflush(file_) != 0) Fail(errno);
  }

 private:
  // Only records the error. The sink's lock is held when a log call fails, and logging from here
  // would come back to this same sink.
  void Fail(int error) {
    failed_ = true;
    FileFailure& state = FileFailureState();
    std::lock_guard lock(state.mutex);
    state.failed = true;
    state.pending = "log: cannot write the log file '" + path_ + "': " + std::strerror(error) +
                    "; logging to the console only";
  }

  std::string path_;
  std::FILE* file_;
  bool failed_ = false;
};

// Not owned: each Capture adds its own address and removes it when destroyed.
std::vector<Capture*>& Captures() {
  static std::vector<Capture*> captures;
  return captures;
}

// The logger for every line, and one for the file alone (Print's lines).
struct Loggers {
  std::shared_ptr<spdlog::logger> all, file;
};

Loggers MakeLoggers(const Options& options) {
  spdlog::sink_ptr file;
  if (!options.filePath.empty())
    file = std::make_shared<PlainFileSink>(options.filePath);
  else
    file = std::make_shared<EarlyLineSink>();
  // The console goes in front, so it gets each line before the file does.
  std::vector<spdlog::sink_ptr> sinks{file};
  if (options.console)
    sinks.insert(sinks.begin(),
                 std::make_shared<ConsoleSink>(options.consoleColors && isatty(STDERR_FILENO)));
  // Both loggers share one file sink, so its lock and failure flag cover Print's lines as well.
  Loggers loggers{std::make_shared<spdlog::logger>("quorvel", sinks.begin(), sinks.end()),
                  std::make_shared<spdlog::logger>("quorvel-file", file)};
  for (const auto& logger : {loggers.all, loggers.file}) {
    logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    logger->set_level(spdlog::level::info);
  }
  return loggers;
}

Loggers& TheLoggers() {
  // Default options have no file path, so logging works before Configure and fills the early
  // buffer.
  static Loggers loggers = MakeLoggers(Options{});
  return loggers;
}

std::shared_ptr<spdlog::logger>& Logger() { return TheLoggers().all; }

spdlog::level::level_enum ToSpdlog(Level level) {
  switch (level) {
    case Level::Info:
      return spdlog::level::info;
    case Level::Warning:
      return spdlog::level::warn;
    case Level::Error:
      return spdlog::level::err;
    case Level::Critical:
      return spdlog::level::critical;
  }
  return spdlog::level::err;
}

}  // namespace

void Configure(const Options& options) {
  // The new set is built in full before the assignment, so if the file cannot be opened the
  // exception leaves the old loggers in use.
  TheLoggers() = MakeLoggers(options);
  FileFailure& state = FileFailureState();
  std::lock_guard lock(state.mutex);
  state.pending.clear();
  state.failed = false;
}

namespace {
// Indexed by the value of Level, so a new level needs a larger array.
std::uint64_t linesWritten[4] = {};
}  // namespace

std::uint64_t LinesWritten(Level level) { return linesWritten[static_cast<int>(level)]; }

void Write(Level level, std::string_view message) {
  ++linesWritten[static_cast<int>(level)];
  Logger()->log(ToSpdlog(level), message);
  if (level == Level::Critical) Logger()->flush();
  if (!Captures().empty()) {
    // Captures get the bare message, without the time and level prefix.
    Line line{level, std::string(message), StripColorTags(message)};
    for (Capture* capture : Captures()) capture->lines_.push_back(line);
  }
  std::string failure;
  {
    // The swap takes the failure and clears it, so it is reported once. The lock must end with
    // this block: Error re-enters Write, which locks the same mutex, and std::mutex is not
    // recursive.
    FileFailure& state = FileFailureState();
    std::lock_guard lock(state.mutex);
    failure.swap(state.pending);
  }
  if (!failure.empty()) Error(failure);  // the file sink has stopped: this reaches the console
}

void Print(std::string_view message) {
  // Tags stay in the stdout text. These lines are neither counted by LinesWritten nor seen by
  // captures, since both happen in Write.
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  TheLoggers().file->log(spdlog::level::info, message);
}

bool FileWriteFailed() {
  FileFailure& state = FileFailureState();
  std::lock_guard lock(state.mutex);
  return state.failed;
}

void Info(std::string_view message) { Write(Level::Info, message); }
void Warning(std::string_view message) { Write(Level::Warning, message); }
void Error(std::string_view message) { Write(Level::Error, message); }
void Critical(std::string_view message) { Write(Level::Critical, message); }

// The list stores this address, which is why a Capture cannot be copied.
Capture::Capture() { Captures().push_back(this); }
Capture::~Capture() { std::erase(Captures(), this); }

std::size_t Capture::Count(Level level, std::string_view text) const {
  return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
    // An empty text matches every line at the level.
    return l.level == level && l.plain.find(text) != std::string::npos;
  }));
}

}  // namespace Quorvel::Platform::Log
