#pragma once
// UIManager: the windows by identifier. Lookups of an identifier that is not there log a red
// information line; a second window for a taken identifier is refused with one.

#include <map>
#include <memory>

#include "core/coroutine/routine.h"
#include "core/singleton.h"
#include "ui/ui_component.h"
#include "ui/win_enum.h"

namespace Quorvel::Manager {

class UIManager : public Singleton<UIManager> {
 public:
  using Window = std::shared_ptr<UIFramework::UIComponent>;

  // Logs "UI has contained {0}" in red and keeps the first when `winEnum` is taken.
  void AddUI(Enum::WinEnum winEnum, const Window& window);
  // The window, or nullptr after logging "UI dont contains {0}" in red.
  Window GetUI(Enum::WinEnum winEnum) const;
  // Destroys the window's object and forgets the window; nothing when it is not there.
  void DestoryUI(Enum::WinEnum winEnum);
  // Hides `cur` and shows `tar` after `time` seconds of the scheduler (in its second pass at
  // the earliest). Both must be there when the time is up: std::out_of_range otherwise.
  void Switch(Enum::WinEnum cur, Enum::WinEnum tar, float time = 0);
  // The timed sequence that Switch starts.
  std::unique_ptr<Coroutine::Routine> SwitchUI(Enum::WinEnum cur, Enum::WinEnum tar, float time);

  std::map<Enum::WinEnum, Window> UIMap;

 private:
  friend class Singleton<UIManager>;
  UIManager() = default;
};

}  // namespace Quorvel::Manager
