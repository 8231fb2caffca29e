/*
 * Draws the starting way and picks stage titles from the growth value.
 */
#include "flow/config.h"

#include <algorithm>
#include <cstdlib>

#include "platform/kernel/random.h"

namespace Quorvel::Data {

Enum::Way Config::DefaultWay() {
  // The static local is initialised on the first call, so the shared generator is drawn from once
  // here.
  static const Enum::Way way = InitDefaultWay();
  return way;
}

Enum::Way Config::InitDefaultWay() {
  // The engine's shared generator: random per launch, repeatable under --seed.
  return Platform::Random::Range(0, 2) == 0 ? Enum::Way::Swim : Enum::Way::Fly;
}

std::string_view Config::StageTitle(int progress) {
  // Widened first, since the magnitude of the smallest int does not fit an int. For example, -120
  // gives index 2, "Super", and 200 gives 4, capped to 3, "Birdy".
  const long long magnitude = std::llabs(static_cast<long long>(progress));
  const auto index = static_cast<std::size_t>(
      std::min<long long>(magnitude / ProgressSpace, static_cast<long long>(FlyTitle.size()) - 1));
  return progress > 0 ? FlyTitle[index] : SwimTitle[index];
}

}  // namespace Quorvel::Data
