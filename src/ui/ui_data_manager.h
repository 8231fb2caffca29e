#pragma once
// UIDataManager: the window system's declarations. Awake is the start-up: it makes one
// instance of every declared window class, in declaration order, records its declaration,
// indexes it by identifier (UIManager) and runs its Awake, so each window is complete and
// listening before the next one is made. A window whose Awake fails is logged as an error
// and left incomplete (it then listens to nothing); the others are still made.

#include <map>
#include <memory>

#include "core/singleton.h"
#include "ui/ui_component.h"
#include "ui/win_data.h"

namespace Quorvel::Manager {

class UIDataManager : public Singleton<UIDataManager> {
 public:
  using Window = std::shared_ptr<UIFramework::UIComponent>;

  void Awake();

  // Logs "ComMap contains {0}" (error) and keeps the first declaration when already there.
  void Register(const Window& window, const Data::WinData& data);
  // The window's declaration, or nullptr after logging "ComMap dont contain {0}" (error).
  const Data::WinData* GetUIData(const UIFramework::UIComponent& window) const;
  // Logs "ComMap dont contain {0}" (error) when it is not there.
  void Remove(const UIFramework::UIComponent& window);
  // Forgets every window here and in UIManager. For the end of the engine whose scene holds
  // their objects: a window kept past it has no object, and its identifier would refuse the
  // window the next start-up makes.
  void ForgetAll();

  // Windows by identity, held from start-up until ForgetAll.
  std::map<const UIFramework::UIComponent*, std::pair<Window, Data::WinData>> ComDataMap;

 private:
  friend class Singleton<UIDataManager>;
  UIDataManager() = default;
};

}  // namespace Quorvel::Manager
