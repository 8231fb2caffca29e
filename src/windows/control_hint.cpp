/*
 * Keeps a steering hint matched to the input device used last, checking on enable and on update,
 * and setting the text only when the device differs from the one shown.
 */
#include "windows/control_hint.h"

#include <string>

#include "platform/gui/text.h"

namespace Quorvel::UIFramework {

using Platform::InputDevice;

std::string_view ControlHint::TextFor(InputDevice device) {
  switch (device) {
    case InputDevice::Keyboard:
      return "\u2190 \u2192 to steer";
    case InputDevice::Gamepad:
      return "Stick to steer";
    case InputDevice::Pointer:
      break;
  }
  return "Slide to steer";
}

void ControlHint::OnEnable() { Show(); }

void ControlHint::OnUpdate() { Show(); }

void ControlHint::Show() {
  const InputDevice device = Platform::Input::Current().lastDevice();
  if (shown_ == device) return;
  Platform::Text* text = gameObject().GetComponent<Platform::Text>();
  if (!text) return;
  text->SetText(std::string(TextFor(device)));
  // Recorded only after the text is set, so a missing Text component leads to another try at the
  // next call.
  shown_ = device;
}

}  // namespace Quorvel::UIFramework
