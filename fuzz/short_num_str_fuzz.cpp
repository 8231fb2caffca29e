// Extend::ShortNumStr on any text: no crash, no sanitizer report, and the result keeps its
// shape: up to three characters are returned as they are; longer texts keep their first
// digits, at most four of them with a dot, and one suffix of at most two letters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/extend.h"

using Quorvel::Util::Tools::Extend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view num(reinterpret_cast<const char*>(data), size);
  const std::string shortened = Extend::ShortNumStr(num);
  if (num.size() <= 3) {
    if (shortened != num) __builtin_trap();
    return 0;
  }
  const std::size_t headLength = (num.size() - 1) % 3 + 1;
  if (shortened.compare(0, headLength, num, 0, headLength) != 0) __builtin_trap();
  if (shortened.size() > 4 + 1 + 2) __builtin_trap();
  return 0;
}
