#pragma once
// The keyboard keys of InputState as SDL scancodes.

#include <optional>

#include "platform/input/input_state.h"

namespace Quorvel::Platform {

// The keyboard key of an SDL scancode (the keypad's Enter is Return too), or nothing.
std::optional<KeyCode> KeyOfScancode(int scancode);

}  // namespace Quorvel::Platform
