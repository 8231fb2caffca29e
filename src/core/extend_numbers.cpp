#include <array>

#include "core/extend.h"
#include "platform/kernel/random.h"
#include "platform/kernel/screen.h"

namespace Quorvel::Util::Tools {
namespace {

// One suffix per group of three digits dropped; 24 groups or more read "E".
constexpr std::array<std::string_view, 24> kSuffixes{"",   "K",  "M", "B", "t", "q",  "Q",  "S",
                                                     "O",  "n",  "d", "U", "D", "T",  "Qt", "Qd",
                                                     "Sd", "St", "N", "v", "c", "AM", "PM", "Af"};

}  // namespace

std::string Extend::ShortNumStr(std::string_view num) {
  // An empty text counts as length 0, so a = -1 and g = 0 (division truncates toward zero).
  const long a = static_cast<long>(num.size()) - 1;
  const long g = a / 3;
  std::string result(num);
  if (a >= 3) {
    const std::size_t r = static_cast<std::size_t>(a % 3);
    const std::string_view head = num.substr(0, r + 1);
    std::string tail(num.substr(r + 1, 3 - r));
    std::string fraction;
    if (tail != "0" && tail != "00" && tail != "000") {
      if (tail.size() == 2 && tail[1] == '0') {
        tail.resize(1);
      } else if (tail.size() == 3 && tail[2] == '0') {
        tail.resize(2);
        if (tail[1] == '0') tail.resize(1);
      }
      fraction = "." + tail;
    }
    result = std::string(head) + fraction;
  }
  result += g < static_cast<long>(kSuffixes.size()) ? kSuffixes[static_cast<std::size_t>(g)] : "E";
  return result;
}

glm::vec2 Extend::RangeUIPos(const glm::vec3& pos) {
  // The width now, which follows the window's resizes, not the start-up size.
  const Platform::Engine& engine = Platform::Engine::Current();
  const Platform::Screen* screen = engine.Find<Platform::Screen>();
  const int width = screen ? screen->width() : engine.options().screenWidth;
  const float w = static_cast<float>(width / 4);
  const float dx = Platform::Random::Range(-w, w);
  const float dy = Platform::Random::Range(-w / 2, w / 2);
  return {pos.x + dx, pos.y + dy};
}

}  // namespace Quorvel::Util::Tools
