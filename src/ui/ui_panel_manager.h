#pragma once
// UIPanelManager: a stack of windows for screen-over-screen navigation. A push pauses the
// window below, shows the new one and tells it that it entered; a pop tells the top window
// that it exits and the one below that it resumes. Only the push's Show changes visibility.
// The stack does not own its windows (the registry does): a window gone meanwhile is skipped
// when notified.

#include <memory>
#include <vector>

#include "core/coroutine/routine.h"
#include "core/singleton.h"
#include "ui/ui_component.h"

namespace Quorvel::Manager {

class UIPanelManager : public Singleton<UIPanelManager> {
 public:
  using Window = std::shared_ptr<UIFramework::UIComponent>;

  // At once for a time of 0, otherwise after that many seconds of the scheduler.
  void Push(const Window& window, float time = 0);
  void PushUI(const Window& window);
  std::unique_ptr<Coroutine::Routine> DelayPush(const Window& window, float time);

  void Pop(float time = 0);
  // Nothing on an empty stack.
  void PopUI();
  std::unique_ptr<Coroutine::Routine> PopDelay(float time);

  std::size_t Count() const { return stackPanel.size(); }
  // The window on top, or nullptr.
  Window Top() const;

 private:
  friend class Singleton<UIPanelManager>;
  UIPanelManager() = default;

  std::vector<std::weak_ptr<UIFramework::UIComponent>> stackPanel;  // back is the top
};

}  // namespace Quorvel::Manager
