#pragma once
// HapticKind: the pulse kinds the game asks for. The numbers are those of the engine's
// HapticPulse, so a kind is passed on by value (HapticPulseFromIndex).

#include <cstdint>

enum class HapticKind : std::int32_t {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
  RigidImpact = 7,
  SoftImpact = 8,
  None = 9,
};
