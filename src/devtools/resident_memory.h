#pragma once
// The process's resident memory (VmRSS), for the autoplay summaries a soak reads.

namespace Quorvel::Test {

// Kilobytes resident now; 0 where the system does not tell (no /proc).
long ResidentKilobytes();

}  // namespace Quorvel::Test
