#pragma once
// The call stack at the point of the call, one frame per line, and an error's full text form,
// for error reports.

#include <exception>
#include <string>

namespace Quorvel::Util::Tools {

// Skips `skip` frames above the caller.
std::string CurrentStackTrace(int skip = 0);

// "<the error's type>: <its message>", then the call stack `trace` on the next lines when
// there is one.
std::string FullErrorText(const std::exception& error, const std::string& trace);

}  // namespace Quorvel::Util::Tools
