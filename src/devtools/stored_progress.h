#pragma once
// The rule that the saved progress obeys over a whole session, and across restarts and
// kills: the level never goes down, and while it stays the same the coins never go down.

#include <optional>
#include <string>

namespace Quorvel::Devtools {

struct StoredProgress {
  int level = 1;
  int coins = 0;
  bool operator==(const StoredProgress&) const = default;
};

// What is wrong with going from `before` to `after`, or nothing.
std::optional<std::string> ProgressLost(const StoredProgress& before, const StoredProgress& after);

}  // namespace Quorvel::Devtools
