#pragma once
// MainPanel: the start window. The level caption and a breathing tip over a full-screen tap
// area; a tap starts the run. It shows again on a retry and on the next level.

#include "core/message/msg.h"
#include "platform/gui/button.h"
#include "platform/gui/text.h"
#include "platform/scene/ref.h"
#include "ui/ui_component.h"

namespace Quorvel::UIFramework {

class MainPanel : public UIComponent {
 public:
  Platform::Ref<Platform::Button> Mask;
  Platform::Ref<Platform::Text> LevelText;
  Platform::Ref<Platform::Text> Tip;

  void Awake() override;

 private:
  void Tap();
  void ReTry(const Message::Msg& msg);
  void ShowLevel();
};

}  // namespace Quorvel::UIFramework
