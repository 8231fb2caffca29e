/*
 * Connects the pause window to the engine's PauseControl in both directions: the buttons call its
 * actions, and it calls back into Show when the pause state changes.
 */
#include "windows/pause_panel.h"

#include "platform/gui/button.h"
#include "platform/kernel/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/shell/pause_control.h"

namespace Quorvel::UIFramework {

using Platform::PauseControl;

namespace {

// Gives null when no engine is current or it has no pause control, so callers test the result.
PauseControl* Control() {
  Platform::Engine* engine = Platform::Engine::CurrentOrNull();
  return engine ? engine->Find<PauseControl>() : nullptr;
}

}  // namespace

void PausePanel::OnCreate() {
  auto subscribe = [this](const char* path, void (PauseControl::*act)()) {
    Platform::Transform* child = transform().Find(path);
    auto* button = child ? child->gameObject().GetComponent<Platform::Button>() : nullptr;
    // A template without this button is accepted; the action is then just not offered.
    if (!button) return;
    button->onClick.AddListener(gameObject(), [this, act] {
      // Hides the window before acting, so it closes even when there is no control to call.
      Show(false);
      if (PauseControl* control = Control()) (control->*act)();
    });
  };
  subscribe("Panel/Resume", &PauseControl::Resume);
  subscribe("Panel/Quit", &PauseControl::Quit);
  Show(false);
  if (PauseControl* control = Control()) control->SetView([this](bool paused) { Show(paused); });
}

void PausePanel::OnDestroy() {
  // The view callback captures this, so it must be cleared before the component goes.
  if (PauseControl* control = Control()) control->SetView({});
}

void PausePanel::Show(bool paused) {
  if (Platform::Transform* panel = transform().Find("Panel")) panel->gameObject().SetActive(paused);
}

bool PausePanel::shown() const {
  const Platform::Transform* panel = transform().Find("Panel");
  return panel && panel->gameObject().activeSelf();
}

}  // namespace Quorvel::UIFramework
