#pragma once
// ChildProcess: the program started as a separate process whose output (stdout and stderr
// together) is read as it comes, so a test can kill it at a chosen moment: after a delay,
// after a line of output, or after the process has written to a watched file.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace Quorvel::Testing {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts argv[0] (a path) with the rest as arguments. With a `watched` file (which need not
  // exist yet), the writes to it from the start on are counted (see writes()).
  explicit ChildProcess(const std::vector<std::string>& argv,
                        const std::filesystem::path& watched = {})
      : watchedName_(watched.filename().string()) {
    if (!watched.empty()) {
      watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (watch_ < 0 || inotify_add_watch(watch_, watched.parent_path().c_str(), IN_MODIFY) < 0)
        throw std::runtime_error("ChildProcess: cannot watch " + watched.string());
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("ChildProcess: pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    fcntl(out_, F_SETFL, O_NONBLOCK);
    if (rc != 0) {
      close(out_);
      if (watch_ >= 0) close(watch_);
      throw std::runtime_error("ChildProcess: cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    started_ = Clock::now();
  }

  ~ChildProcess() {
    if (running()) Kill();
    if (watch_ >= 0) close(watch_);
    close(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads output and write events until `done` holds, the process ends or `limit` passes;
  // true when `done` held.
  bool WaitUntil(const std::function<bool()>& done, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
      if (!running() || Clock::now() >= deadline) return done();
      pollfd fds[2] = {{out_, POLLIN, 0}, {watch_, POLLIN, 0}};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      poll(fds, watch_ >= 0 ? 2 : 1, static_cast<int>(std::clamp<long>(left.count(), 0, 20)));
      Drain();
    }
    return true;
  }

  // Busy-waits (reading output) until `moment` or until `stop` holds, for kills a fraction of
  // a millisecond apart.
  void SpinUntil(Clock::time_point moment, const std::function<bool()>& stop) {
    while (Clock::now() < moment && running() && !stop()) Drain();
  }

  // Sends `signal` to the running process.
  void Signal(int signal) {
    if (pid_ > 0 && !exited_) kill(pid_, signal);
  }
  void Kill() {
    if (pid_ > 0 && !exited_) kill(pid_, SIGKILL);
    Reap();
  }
  // Waits for the process to end; its wait status.
  int Reap() {
    if (!exited_) {
      waitpid(pid_, &status_, 0);
      exited_ = true;
    }
    Drain();
    return status_;
  }
  bool running() {
    if (exited_) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return !exited_;
  }
  bool killed() const { return exited_ && WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL; }

  const std::string& output() const { return output_; }
  // Writes to the watched file seen so far; back-to-back writes not yet read count once.
  int writes() const { return writes_; }
  Clock::duration age() const { return Clock::now() - started_; }

 private:
  void Drain() {
    char buffer[4096];
    for (ssize_t n; (n = read(out_, buffer, sizeof buffer)) > 0;)
      output_.append(buffer, static_cast<std::size_t>(n));
    if (watch_ < 0) return;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch_, events, sizeof events)) > 0;)
      for (char* p = events; p < events + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if ((e->mask & IN_MODIFY) && e->len > 0 && watchedName_ == e->name) ++writes_;
        p += sizeof(inotify_event) + e->len;
      }
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string watchedName_;
  int watch_ = -1;
  int status_ = 0;
  bool exited_ = false;
  int writes_ = 0;
  std::string output_;
  Clock::time_point started_;
};

}  // namespace Quorvel::Testing
