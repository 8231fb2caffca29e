/*
 * Wraps text in a color tag, with the color given either as float channels, each turned into two
 * hex digits, or as ready-made text; alpha is not written.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/extend.h"

namespace Quorvel::Util::Tools {
namespace {

int Channel(float value) {
  // NaN clamps to 0 rather than leaking into the cast.
  const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  // Rounds to nearest: 0.5 gives 127.5, which becomes 128 and prints as 80.
  return static_cast<int>(std::lround(clamped * 255.0f));
}

}  // namespace

std::string Extend::StringColor(std::string_view Str, const glm::vec4& color) {
  return fmt::format("<color=#{:02X}{:02X}{:02X}>{}</color>", Channel(color.r), Channel(color.g),
                     Channel(color.b), Str);
}

std::string Extend::StringColor(std::string_view str, std::string_view color) {
  return fmt::format("<color={}>{}</color>", color, str);
}

}  // namespace Quorvel::Util::Tools
