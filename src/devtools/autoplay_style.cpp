/*
 * Converts autoplay styles to and from text through one shared table, so a listed name parses back
 * to its style, and tells which styles a retry drops.
 */
#include "devtools/autoplay_style.h"

#include <array>
#include <utility>

namespace Quorvel::Devtools {
namespace {

constexpr std::array<std::pair<AutoplayStyle, std::string_view>, 8> kNames{{
    {AutoplayStyle::Plain, "plain"},
    {AutoplayStyle::Straight, "straight"},
    {AutoplayStyle::Wrong, "wrong"},
    {AutoplayStyle::Late, "late"},
    {AutoplayStyle::Jitter, "jitter"},
    {AutoplayStyle::Taps, "taps"},
    {AutoplayStyle::Idle, "idle"},
    {AutoplayStyle::Random, "random"},
}};

}  // namespace

std::string_view StyleName(AutoplayStyle style) {
  for (const auto& [s, name] : kNames)
    if (s == style) return name;
  return "?";
}

std::optional<AutoplayStyle> ParseStyle(std::string_view name) {
  for (const auto& [s, n] : kNames)
    if (n == name) return s;
  // Matching is exact and case-sensitive: "late" is found, "Late" gives nullopt.
  return std::nullopt;
}

// When true, ChooseStyle plays a retry as Plain; Taps and Idle return false and so keep their
// style.
bool SteersItsOwnWay(AutoplayStyle style) {
  switch (style) {
    case AutoplayStyle::Straight:
    case AutoplayStyle::Wrong:
    case AutoplayStyle::Late:
    case AutoplayStyle::Jitter:
      return true;
    default:
      return false;
  }
}

}  // namespace Quorvel::Devtools
