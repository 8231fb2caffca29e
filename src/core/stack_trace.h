#pragma once
// The call stack at the point of the call, one frame per line, for error reports.

#include <string>

namespace Quorvel::Util::Tools {

// Skips `skip` frames above the caller.
std::string CurrentStackTrace(int skip = 0);

}  // namespace Quorvel::Util::Tools
