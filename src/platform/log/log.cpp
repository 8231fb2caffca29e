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
    std::string_view line(formatted.data(), formatted.size());
    const std::string out = colors_ ? ColorTagsToAnsi(line) : StripColorTags(line);
    std::fwrite(out.data(), 1, out.size(), stderr);
  }
  void flush_() override { std::fflush(stderr); }

 private:
  bool colors_;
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
    if (!file_) throw std::runtime_error("log: cannot open log file '" + path + "'");
  }
  ~PlainFileSink() override {
    if (file_) std::fclose(file_);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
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

std::vector<Capture*>& Captures() {
  static std::vector<Capture*> captures;
  return captures;
}

std::shared_ptr<spdlog::logger> MakeLogger(const Options& options) {
  std::vector<spdlog::sink_ptr> sinks;
  if (options.console)
    sinks.push_back(std::make_shared<ConsoleSink>(options.consoleColors && isatty(STDERR_FILENO)));
  if (!options.filePath.empty()) sinks.push_back(std::make_shared<PlainFileSink>(options.filePath));
  auto logger = std::make_shared<spdlog::logger>("quorvel", sinks.begin(), sinks.end());
  logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
  logger->set_level(spdlog::level::info);
  return logger;
}

std::shared_ptr<spdlog::logger>& Logger() {
  static std::shared_ptr<spdlog::logger> logger = MakeLogger(Options{});
  return logger;
}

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
  Logger() = MakeLogger(options);
  FileFailure& state = FileFailureState();
  std::lock_guard lock(state.mutex);
  state.pending.clear();
  state.failed = false;
}

namespace {
std::uint64_t linesWritten[4] = {};
}  // namespace

std::uint64_t LinesWritten(Level level) { return linesWritten[static_cast<int>(level)]; }

void Write(Level level, std::string_view message) {
  ++linesWritten[static_cast<int>(level)];
  Logger()->log(ToSpdlog(level), message);
  if (level == Level::Critical) Logger()->flush();
  if (!Captures().empty()) {
    Line line{level, std::string(message), StripColorTags(message)};
    for (Capture* capture : Captures()) capture->lines_.push_back(line);
  }
  std::string failure;
  {
    FileFailure& state = FileFailureState();
    std::lock_guard lock(state.mutex);
    failure.swap(state.pending);
  }
  if (!failure.empty()) Error(failure);  // the file sink has stopped: this reaches the console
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

Capture::Capture() { Captures().push_back(this); }
Capture::~Capture() { std::erase(Captures(), this); }

std::size_t Capture::Count(Level level, std::string_view text) const {
  return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
    return l.level == level && l.plain.find(text) != std::string::npos;
  }));
}

}  // namespace Quorvel::Platform::Log
