#include "platform/shell/quit_signals.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace Quorvel::Platform {
namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnQuitSignal(int signal) { received.store(signal, std::memory_order_relaxed); }

}  // namespace

void InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls: the store's writes must not fail half-way with EINTR. Reset to
  // the default once caught, so a second signal still ends a program that does not quit.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signal : kQuitSignals)
    if (sigaction(signal, &action, nullptr) != 0)
      throw std::runtime_error("quit signals: cannot handle " + SignalName(signal) + ": " +
                               std::strerror(errno));
}

int QuitSignal() { return received.load(std::memory_order_relaxed); }

std::string SignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
  }
  return "signal " + std::to_string(signal);
}

}  // namespace Quorvel::Platform
