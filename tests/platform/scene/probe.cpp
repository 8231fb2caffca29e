/*
 * Keeps one journal for the whole process, made on first use.
 */
#include "probe.h"

namespace Quorvel::Testing {
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}
}  // namespace Quorvel::Testing
