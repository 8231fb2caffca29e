#pragma once
// How the autoplay bot plays, beside its way and its hold: the input patterns of real
// players, so that whole sessions meet what people do rather than one perfect line.
//
//   plain     steers for its way's pickups and gate, taps each window once
//   straight  never steers: the runner walks the middle of the road
//   wrong     grows against the way it takes at the gate, so the judge fails
//   late      reacts to what is near only, and overshoots the line it wants
//   jitter    small random swipes on top of its line
//   taps      one-frame presses: on windows, during their transitions, in the walk and as
//             the finale's hold
//   idle      waits a while on every window and at the end of the path before tapping
//   random    one of the above, drawn per level from the seed
//
// A run that failed is retried with plain steering (the style's window habits stay), so a
// session always moves on.

#include <optional>
#include <string_view>

namespace Quorvel::Devtools {

enum class AutoplayStyle { Plain, Straight, Wrong, Late, Jitter, Taps, Idle, Random };

// The styles a level can be played in (every one but Random), in the order above.
inline constexpr AutoplayStyle kPlayedStyles[] = {
    AutoplayStyle::Plain,  AutoplayStyle::Straight, AutoplayStyle::Wrong, AutoplayStyle::Late,
    AutoplayStyle::Jitter, AutoplayStyle::Taps,     AutoplayStyle::Idle};

std::string_view StyleName(AutoplayStyle style);
// The style named `name` ("plain", "straight", ...), or nothing.
std::optional<AutoplayStyle> ParseStyle(std::string_view name);

// Whether the style changes how the bot steers (so a retry falls back to plain steering).
bool SteersItsOwnWay(AutoplayStyle style);

}  // namespace Quorvel::Devtools
