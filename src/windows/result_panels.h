#pragma once
// The windows that end a run. SuccessPanel shows 3 s after a success; its Next button moves
// on (9 NextLevel) and then banks the run's coins (4 GetCoin). FailPanel shows 3 s after a
// failure; its Retry button restarts the level (10 ReTry).

#include "core/message/msg.h"
#include "platform/gui/button.h"
#include "platform/scene/ref.h"
#include "ui/ui_component.h"

namespace Quorvel::UIFramework {

class SuccessPanel : public UIComponent {
 public:
  Platform::Ref<Platform::Button> Next;

  // Scheduler seconds between the finish and the window.
  static constexpr float kShowDelay = 3.0f;

  void Awake() override;

 private:
  void Success(const Message::Msg& msg);
  void OnNext();
};

class FailPanel : public UIComponent {
 public:
  Platform::Ref<Platform::Button> Retry;

  static constexpr float kShowDelay = 3.0f;

  void Awake() override;

 private:
  void Fail(const Message::Msg& msg);
  void OnRetry();
};

}  // namespace Quorvel::UIFramework
