/*
 * Runs the click listeners, but only while the button is clickable.
 */
#include "platform/gui/button.h"

namespace Quorvel::Platform {

void Button::Click() {
  if (IsClickable()) onClick.Invoke();
}

}  // namespace Quorvel::Platform
