#pragma once
// Config: the game's tuning numbers, persisted-key names and growth-stage titles, plus the
// way a fresh level is laid out for before the player chooses (drawn once per process).

#include <array>
#include <string_view>

#include "flow/enums.h"

namespace Quorvel::Data {

struct Config {
  Config() = delete;

  // Relative path position (0 start, 1 end) where the runner is put on the path.
  static constexpr float StartPosition = 0.02f;
  // Path-follower speeds.
  static constexpr float WalkSpeed = 5;
  static constexpr float FastSpeed = 7;
  // Lateral offset radii of the path follower.
  static constexpr float WalkOffsetRadius = 1.4f;
  static constexpr float SwimOffsetRadius = 0.6f;
  static constexpr float FlyOffsetRadius = 2.4f;

  // Keys of the persisted level number and coin total.
  static constexpr std::string_view QRVLevel = "QRVLevel";
  static constexpr std::string_view QRVCoin = "QRVCoin";

  // Growth-stage titles for a positive growth value, and for zero or negative.
  static constexpr std::array<std::string_view, 4> FlyTitle{"Common", "Special", "Super", "Birdy"};
  static constexpr std::array<std::string_view, 4> SwimTitle{"Common", "Special", "Super",
                                                             "Murloc"};

  // Bound of the growth value's magnitude, and the growth per stage.
  static constexpr int TotalProgress = 200;
  static constexpr int ProgressSpace = 50;

  // The way levels are laid out for before the player chooses; the same for the whole process.
  static Enum::Way DefaultWay();
  // Draws a way, each equally likely.
  static Enum::Way InitDefaultWay();

  // The stage title for growth value `progress`: |progress| / ProgressSpace, capped at the
  // last title, from FlyTitle when progress > 0 and SwimTitle otherwise.
  static std::string_view StageTitle(int progress);
};

}  // namespace Quorvel::Data
