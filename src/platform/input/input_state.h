#pragma once
// What an input source reports for one frame: which keys and game controller buttons and
// whether the primary pointer (mouse button 0, or the first touch) are held, where the
// pointer is, and how far a controller's stick is pushed sideways.

#include <bitset>
#include <glm/glm.hpp>

namespace Quorvel::Platform {

enum class KeyCode {
  Space,
  Return,
  Escape,
  F11,
  A,
  D,
  O,
  P,
  Left,
  Right,
  Up,
  Down,
  F1,
  // Game controller buttons (the d-pad's left and right; the stick is InputState::stick).
  PadA,
  PadStart,
  PadLeft,
  PadRight,
  kCount,
};

// The keys that come from the keyboard; the rest come from game controllers.
inline constexpr KeyCode kFirstPadKey = KeyCode::PadA;

struct InputState {
  std::bitset<static_cast<std::size_t>(KeyCode::kCount)> keys;
  bool pointerHeld = false;
  glm::vec2 pointerPosition{0.0f};  // pixels, origin at the screen's lower left
  // A game controller's left stick sideways past its dead zone: -1 (full left) to 1 (right).
  float stick = 0;

  bool key(KeyCode k) const { return keys.test(static_cast<std::size_t>(k)); }
  void SetKey(KeyCode k, bool held) { keys.set(static_cast<std::size_t>(k), held); }
};

// A source of input, sampled once per frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // The state as of now; `state` holds the last frame's state on entry.
  virtual void Sample(InputState& state) = 0;
};

}  // namespace Quorvel::Platform
