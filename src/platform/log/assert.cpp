/*
 * Logs a failed check as a critical line, which Write flushes, and only then aborts, because abort
 * runs no destructors that could still write it out.
 */
#include "platform/log/assert.h"

#include <cstdlib>
#include <string>

#include "platform/log/log.h"

namespace Quorvel::Platform::Log {

void AssertFailed(std::string_view condition, std::string_view message, const char* file,
                  int line) {
  Critical("assertion failed: " + std::string(message) + " (" + std::string(condition) + ") at " +
           file + ":" + std::to_string(line));
  std::abort();
}

}  // namespace Quorvel::Platform::Log
