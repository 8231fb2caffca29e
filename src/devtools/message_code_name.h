#pragma once
// The game's names of its message codes, for the developer's views of the bus (the trace, the
// overlay's message log).

#include <string_view>

namespace Quorvel::Devtools {

// The game's name of a message code ("GetItem", "Walk", "AnimationFly"...), or "" for a code
// the game does not define. The text is a literal, so `.data()` is a C string.
std::string_view MessageCodeName(int code);

}  // namespace Quorvel::Devtools
