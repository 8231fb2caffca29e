#pragma once
// OutputFile: a text file a developer tool writes as the session runs (--trace, --record).
// Every write and flush is checked: the first failure is logged once as an error naming the
// option, the file and the system's reason, later writes are dropped, and failed() tells the
// session that its output is incomplete.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Quorvel::Devtools {

class OutputFile {
 public:
  // Opens (truncates) `file`; std::runtime_error naming `option` and the file when it cannot.
  OutputFile(std::string_view option, const std::filesystem::path& file);

  void Write(std::string_view text);
  void Flush();
  // Flushes and closes; later writes are dropped.
  void Close();
  bool failed() const { return failed_; }

 private:
  void Fail(int error);

  std::string option_;
  std::string name_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
  bool failed_ = false;
};

}  // namespace Quorvel::Devtools
