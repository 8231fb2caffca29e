#pragma once
// UIBase: the root of the windows. Awake is the window's own creation routine, called by the
// registry; the other four are the panel stack's notifications. All do nothing here.

#include <memory>

#include "ui/declared_class.h"

namespace Quorvel::UIFramework {

class UIBase : public Util::Tools::DeclaredObject, public std::enable_shared_from_this<UIBase> {
 public:
  ~UIBase() override = default;

  virtual void Awake() {}
  virtual void OnEnter() {}
  virtual void OnResume() {}
  virtual void OnPause() {}
  virtual void OnExit() {}

 protected:
  UIBase() = default;
};

}  // namespace Quorvel::UIFramework
