/*
 * Wraps a C file so that a failed open throws, while a later failure is logged once and silences
 * further writes. Write, Flush and Close all report through Fail.
 */
#include "devtools/output_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/log/log.h"

namespace Quorvel::Devtools {

// The open uses name_, so name_ must be declared before file_: members are initialised in
// declaration order.
OutputFile::OutputFile(std::string_view option, const std::filesystem::path& file)
    : option_(option), name_(file.string()), file_(std::fopen(name_.c_str(), "w"), &std::fclose) {
  if (!file_)
    throw std::runtime_error(
        fmt::format("{}: cannot write '{}': {}", option_, name_, std::strerror(errno)));
}

void OutputFile::Write(std::string_view text) {
  if (failed_ || !file_) return;
  if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) Fail(errno);
}

void OutputFile::Flush() {
  if (failed_ || !file_) return;
  if (std::fflush(file_.get()) != 0) Fail(errno);
}

void OutputFile::Close() {
  if (!file_) return;
  Flush();
  // fclose reports what the last flush could not (a full disk seen only on close).
  const bool closed = std::fclose(file_.release()) == 0;
  if (!closed && !failed_) Fail(errno);
}

void OutputFile::Fail(int error) {
  failed_ = true;
  Platform::Log::Error(fmt::format("{}: cannot write '{}': {}; the file is incomplete", option_,
                                   name_, std::strerror(error)));
}

}  // namespace Quorvel::Devtools
