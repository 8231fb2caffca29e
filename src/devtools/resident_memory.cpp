/*
 * Asks the kernel afresh on each call and caches nothing; a missing VmRSS line or a failed
 * getrusage gives 0.
 */
#include "devtools/resident_memory.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace Quorvel::Devtools {

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return 0;
}

long CpuMilliseconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  // Each part is cut to whole milliseconds: 1 s and 250900 us give 1250.
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000L + t.tv_usec / 1000L; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace Quorvel::Devtools
