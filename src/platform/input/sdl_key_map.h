#pragma once
// The keyboard keys of InputState as SDL scancodes.

#include "platform/input/input_state.h"

namespace Quorvel::Platform {

// Sets every keyboard key of `state` from SDL's keyboard state; game controller keys are left
// as they are.
void SampleSdlKeyboard(InputState& state);

}  // namespace Quorvel::Platform
