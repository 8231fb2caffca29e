/*
 * Keeps a stack of weak window references and notifies windows as it grows and shrinks. With a
 * time other than 0, Push and Pop start a routine that later calls PushUI or PopUI on the stack as
 * it then stands.
 */
#include "ui/ui_panel_manager.h"

#include <stdexcept>

#include "core/coroutine/coroutine_manager.h"
#include "core/coroutine/delayed_call.h"

namespace Quorvel::Manager {

void UIPanelManager::Push(const Window& window, float time) {
  if (time == 0) {
    PushUI(window);
    return;
  }
  Coroutine::CoroutineManager::Instance().Start(DelayPush(window, time));
}

void UIPanelManager::PushUI(const Window& window) {
  if (!window) throw std::invalid_argument("UIPanelManager::PushUI: no window to push");
  // Has to run before push_back, or Top would return the new window.
  if (Window top = Top()) top->OnPause();
  stackPanel.push_back(window);
  window->Show(0);
  window->OnEnter();
}

std::unique_ptr<Coroutine::Routine> UIPanelManager::DelayPush(const Window& window, float time) {
  return std::make_unique<Coroutine::DelayedCall>(
      time, [this, weak = std::weak_ptr<UIFramework::UIComponent>(window)] {
        // A window that is gone by now is not pushed, and the one on top is not paused.
        if (Window live = weak.lock()) PushUI(live);
      });
}

void UIPanelManager::Pop(float time) {
  if (time == 0) {
    PopUI();
    return;
  }
  Coroutine::CoroutineManager::Instance().Start(PopDelay(time));
}

void UIPanelManager::PopUI() {
  if (stackPanel.empty()) return;
  if (Window top = stackPanel.back().lock()) top->OnExit();
  // An expired entry uses up a pop of its own, without an OnExit, and the entry below is still
  // resumed.
  stackPanel.pop_back();
  if (Window below = Top()) below->OnResume();
}

std::unique_ptr<Coroutine::Routine> UIPanelManager::PopDelay(float time) {
  return std::make_unique<Coroutine::DelayedCall>(time, [this] { PopUI(); });
}

UIPanelManager::Window UIPanelManager::Top() const {
  return stackPanel.empty() ? nullptr : stackPanel.back().lock();
}

}  // namespace Quorvel::Manager
