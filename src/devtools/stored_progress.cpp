/*
 * Compares two snapshots of the saved progress and words the first loss it finds.
 */
#include "devtools/stored_progress.h"

#include <fmt/format.h>

namespace Quorvel::Devtools {

std::optional<std::string> ProgressLost(const StoredProgress& before, const StoredProgress& after) {
  if (after.level < before.level)
    return fmt::format("the stored level went down from {} to {}", before.level, after.level);
  // Coins count only on an unchanged level: level 3 with 50 coins to level 4 with 0 passes.
  if (after.level == before.level && after.coins < before.coins)
    return fmt::format("the stored coins went down from {} to {} on level {}", before.coins,
                       after.coins, after.level);
  return std::nullopt;
}

}  // namespace Quorvel::Devtools
