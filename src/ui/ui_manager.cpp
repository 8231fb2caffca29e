/*
 * Maps identifiers to windows and offers lookup, removal and a timed change from one window to
 * another. Switch hands the routine made by SwitchUI to the coroutine manager; that routine looks
 * both windows up when it fires, not when it is made. Removal clears UIDataManager's entry as well
 * as the one here.
 */
#include "ui/ui_manager.h"

#include <stdexcept>
#include <string>

#include "core/coroutine/coroutine_manager.h"
#include "core/coroutine/delayed_call.h"
#include "core/extend.h"
#include "ui/ui_data_manager.h"

namespace Quorvel::Manager {

using Util::Tools::Extend;

namespace {

const glm::vec4 kRed(1, 0, 0, 1);

}  // namespace

void UIManager::AddUI(Enum::WinEnum winEnum, const Window& window) {
  if (UIMap.contains(winEnum)) {
    Extend::Log(
        Extend::StringColor("UI has contained " + std::string(Enum::EnumName(winEnum)), kRed));
    return;
  }
  UIMap.emplace(winEnum, window);
}

UIManager::Window UIManager::GetUI(Enum::WinEnum winEnum) const {
  const auto it = UIMap.find(winEnum);
  if (it == UIMap.end()) {
    Extend::Log(
        Extend::StringColor("UI dont contains " + std::string(Enum::EnumName(winEnum)), kRed));
    return nullptr;
  }
  return it->second;
}

void UIManager::DestoryUI(Enum::WinEnum winEnum) {
  const auto it = UIMap.find(winEnum);
  if (it == UIMap.end()) return;
  const Window window = it->second;  // kept alive until the end of this call
  window->Destory();
  // Remove drops the registry's shared pointer and may log through its argument, which the local
  // copy keeps valid.
  UIDataManager::Instance().Remove(*window);
  UIMap.erase(it);
}

void UIManager::Switch(Enum::WinEnum cur, Enum::WinEnum tar, float time) {
  Coroutine::CoroutineManager::Instance().Start(SwitchUI(cur, tar, time));
}

std::unique_ptr<Coroutine::Routine> UIManager::SwitchUI(Enum::WinEnum cur, Enum::WinEnum tar,
                                                        float time) {
  return std::make_unique<Coroutine::DelayedCall>(time, [this, cur, tar] {
    const Window from = GetUI(cur);
    const Window to = GetUI(tar);
    // Checked before either window is touched, so a failed switch hides nothing. When both are
    // missing, the message names cur.
    if (!from || !to)
      throw std::out_of_range("UIManager::Switch: no window " +
                              std::string(Enum::EnumName(from ? tar : cur)));
    from->Hide(0);
    to->Show(0);
  });
}

}  // namespace Quorvel::Manager
