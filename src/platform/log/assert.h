#pragma once
// Checks for what can only be a bug: a broken invariant of the engine or the game, never bad
// input, assets or files (those are exceptions that name the thing and the place).
//
// In dev and sanitizer builds a failed check writes one critical line through the log, naming
// the message, the condition, the file and the line, and aborts, so the bug stops the program
// where it happened instead of being logged and played through. Release builds compile the
// check out: neither the condition nor the message is evaluated.

#include <string_view>

namespace Quorvel::Platform::Log {

#if defined(QUORVEL_ASSERTS)
inline constexpr bool kAssertsEnabled = true;
#else
inline constexpr bool kAssertsEnabled = false;
#endif

[[noreturn]] void AssertFailed(std::string_view condition, std::string_view message,
                               const char* file, int line);

}  // namespace Quorvel::Platform::Log

#if defined(QUORVEL_ASSERTS)
#define QUORVEL_ASSERT(condition, message)                                               \
  do {                                                                                   \
    if (!static_cast<bool>(condition))                                                   \
      ::Quorvel::Platform::Log::AssertFailed(#condition, (message), __FILE__, __LINE__); \
  } while (false)
#else
// Still compiled, so a check cannot rot in the builds that skip it.
#define QUORVEL_ASSERT(condition, message) \
  do {                                     \
    if (false) {                           \
      static_cast<void>(condition);        \
      static_cast<void>(message);          \
    }                                      \
  } while (false)
#endif
