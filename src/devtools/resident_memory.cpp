#include "devtools/resident_memory.h"

#include <fstream>
#include <string>

namespace Quorvel::Test {

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return 0;
}

}  // namespace Quorvel::Test
