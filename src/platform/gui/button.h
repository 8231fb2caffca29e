#pragma once
// Button: clicked by a press and a release of the pointer on it, where "on it" means that the
// topmost graphic under the pointer that catches it (see Canvas::Raycast) belongs to this
// button's object or to an object under it, with no nearer button between. A button therefore
// needs a graphic: an Image, a fully transparent one for an invisible tap area.
//
// A button that is not interactable, not enabled or on an inactive object still takes the
// pointer from the buttons below it but is never clicked.
//
// A submit button is also pressed by the tap keys (Space, Return, a pad's A): the canvas
// system clicks the topmost clickable submit button (see CanvasSystem).
//
// Fields: "interactable", "submit".

#include "platform/gui/click_event.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class Button final : public Component {
  QUORVEL_COMPONENT(Button)

 public:
  ClickEvent onClick;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  // Enabled, on an active object, and interactable.
  bool IsClickable() const { return interactable_ && isActiveAndEnabled(); }

  // Delivers a click (what the canvas does on a press and release on the button); nothing
  // when the button is not clickable.
  void Click();

  bool submit() const { return submit_; }
  void SetSubmit(bool submit) { submit_ = submit; }

  void Fields(FieldVisitor& v) override {
    v("interactable", interactable_);
    v("submit", submit_);
  }

 private:
  bool interactable_ = true;
  bool submit_ = false;
};

}  // namespace Quorvel::Platform
