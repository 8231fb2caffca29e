/*
 * Turns the current call stack into text, one frame per line, by way of the browser's stack under
 * Emscripten and backtrace() elsewhere. FullErrorText puts an error's type and message ahead of
 * such a trace.
 */
#include "core/stack_trace.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <cxxabi.h>
#include <execinfo.h>
#endif

#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/invalid_cast.h"

namespace Quorvel::Util::Tools {

#ifdef __EMSCRIPTEN__
// The browser keeps no symbol table for backtrace(); its own stack says where, demangled.
std::string CurrentStackTrace(int) {
  constexpr int kFlags = EM_LOG_C_STACK | EM_LOG_DEMANGLE | EM_LOG_NO_PATHS;
  // The call without a buffer only measures; the second one fills the text.
  const int size = emscripten_get_callstack(kFlags, nullptr, 0);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  emscripten_get_callstack(kFlags, out.data(), size);
  out.resize(out.find('\0') == std::string::npos ? out.size() : out.find('\0'));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}
#else
namespace {

// backtrace_symbols gives "module(mangled+0x1f) [0x...]"; show the demangled name.
std::string Readable(std::string_view line) {
  const auto open = line.find('(');
  const auto plus = line.find('+', open);
  // Without a name between the bracket and the plus, the raw line is kept. "app(_Z3foov+0x1f)" has
  // them at 3 and 11, giving "_Z3foov" and finally "foo() in app".
  if (open == std::string_view::npos || plus == std::string_view::npos || plus == open + 1)
    return std::string(line);
  const std::string mangled(line.substr(open + 1, plus - open - 1));
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
  if (status != 0 || !name) return std::string(line);
  return std::string(name.get()) + " in " + std::string(line.substr(0, open));
}

}  // namespace

std::string CurrentStackTrace(int skip) {
  constexpr int kMaxFrames = 32;
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
  std::string out;
  if (!symbols) return out;
  // Frame 0 is this function, so skip 0 starts at its caller. Skipped frames still count towards
  // the 32 captured.
  for (int i = 1 + skip; i < count; ++i) {
    if (!out.empty()) out += '\n';
    out += "  at " + Readable(symbols.get()[i]);
  }
  return out;
}
#endif

std::string FullErrorText(const std::exception& error, const std::string& trace) {
  // typeid on the reference gives the thrown object's dynamic type, so a derived error is named as
  // itself.
  std::string text = TypeName(typeid(error)) + ": " + error.what();
  if (!trace.empty()) text.append("\n").append(trace);
  return text;
}

}  // namespace Quorvel::Util::Tools
