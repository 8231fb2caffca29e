#pragma once
// The process's resident memory (VmRSS) and CPU time, for the autoplay summaries a soak reads.

namespace Quorvel::Devtools {

// Kilobytes resident now; 0 where the system does not tell (no /proc).
long ResidentKilobytes();
// User plus system CPU time of the process so far, in milliseconds.
long CpuMilliseconds();

}  // namespace Quorvel::Devtools
