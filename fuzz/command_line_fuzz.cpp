// The program's command line from any bytes: the input split at NUL bytes gives the arguments
// after the program name. Parsing either stops with an exit code or gives options within
// their documented ranges; it never crashes.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/program_options.h"

namespace {

// Swallows what --help and the parse errors print.
struct NullBuffer final : std::streambuf {
  int overflow(int c) override { return traits_type::not_eof(c); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Only the C++ streams: the fuzzer and the sanitizers report on the stderr file itself.
  static NullBuffer sink;
  std::cout.rdbuf(&sink);
  std::cerr.rdbuf(&sink);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"quorvel"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (size > 0) args.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  const auto parsed = Quorvel::ParseCommandLine(static_cast<int>(args.size()), argv.data());
  if (parsed.options) {
    const auto& o = *parsed.options;
    if (parsed.exitCode != 0) __builtin_trap();
    if (o.frames < 0) __builtin_trap();
    if (o.levels < 1 || o.levels > Quorvel::ProgramOptions::kMaxLevels) __builtin_trap();
    if (o.width < 16 || o.width > 16384 || o.height < 16 || o.height > 16384) __builtin_trap();
  }
  return 0;
}
