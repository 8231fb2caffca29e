/*
 * Starts up the declared windows and keeps each one with its declaration, keyed by the window's
 * address. Awake makes an instance of a declared class, records it here and in UIManager, and only
 * then runs the window's own Awake. The shared pointers in ComDataMap and UIMap keep the windows
 * alive.
 */
#include "ui/ui_data_manager.h"

#include <exception>

#include "core/extend.h"
#include "core/invalid_cast.h"
#include "ui/attribute_help.h"
#include "ui/ui_manager.h"
#include "ui/win_attribute.h"

namespace Quorvel::Manager {

using Attribute::WinAttribute;
using UIFramework::UIComponent;
using Util::Tools::AttributeHelp;
using Util::Tools::Extend;
using Util::Tools::InvalidCastError;

void UIDataManager::Awake() {
  for (const Util::Tools::DeclaredClass* type : AttributeHelp<WinAttribute>::Handle()) {
    auto window =
        std::dynamic_pointer_cast<UIComponent>(AttributeHelp<WinAttribute>::Type2Obj(*type));
    if (!window)
      throw InvalidCastError("UIDataManager: " + type->fullName + " is not a UIComponent");
    // Handle accepts a class with a WinAttribute at any position, so the list is not empty here,
    // but only its first entry is read.
    const auto* declaration = dynamic_cast<const WinAttribute*>(type->attributes.front().get());
    if (!declaration)
      throw InvalidCastError("UIDataManager: the first declaration of " + type->fullName +
                             " is not a WinAttribute");
    // Must come before window->Awake(), which gets its template path through GetUIData.
    Register(window, declaration->data);
    UIManager::Instance().AddUI(declaration->data.enum_, window);
    // A window that cannot be completed (no canvas, no template, a child missing) is left
    // as far as it got; the rest of the windows and the game still start.
    try {
      // Only this call is guarded: the cast errors above are thrown outside the try and end the
      // whole loop.
      window->Awake();
    } catch (const std::exception& e) {
      Extend::Error("UIDataManager: " + type->fullName + " could not be built: " + e.what());
    }
  }
}

void UIDataManager::Register(const Window& window, const Data::WinData& data) {
  if (ComDataMap.contains(window.get())) {
    Extend::Error("ComMap contains " + window->ToString());
    return;
  }
  ComDataMap.emplace(window.get(), std::make_pair(window, data));
}

const Data::WinData* UIDataManager::GetUIData(const UIComponent& window) const {
  const auto it = ComDataMap.find(&window);
  if (it == ComDataMap.end()) {
    Extend::Error("ComMap dont contain " + window.ToString());
    return nullptr;
  }
  return &it->second.second;
}

void UIDataManager::Remove(const UIComponent& window) {
  if (ComDataMap.erase(&window) == 0) Extend::Error("ComMap dont contain " + window.ToString());
}

void UIDataManager::ForgetAll() {
  // Both maps hold shared pointers, so clearing just one of them would not release the windows.
  UIManager::Instance().UIMap.clear();
  ComDataMap.clear();
}

}  // namespace Quorvel::Manager
