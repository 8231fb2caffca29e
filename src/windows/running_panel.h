#pragma once
// RunningPanel: the in-run display. During the walk a small bar floats over the runner's
// head, filled with the growth within the current 50-point stage, titled with the stage, and
// a sign (+10 green, -10 red) pops up after each pickup; at the finale the bar stands upright
// at a fixed place and drains while the player holds. Driven only by messages.

#include "core/message/msg.h"
#include "platform/gui/image.h"
#include "platform/gui/rect_transform.h"
#include "platform/gui/text.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "ui/ui_component.h"

namespace Quorvel::UIFramework {

class RunningPanel : public UIComponent {
 public:
  Platform::Ref<Platform::RectTransform> ProgressRect;
  Platform::Ref<Platform::Image> ProgressImage;
  Platform::Ref<Platform::Text> ProgressTitle;
  Platform::Ref<Platform::Text> ProgressText;
  Platform::Ref<Platform::Text> LevelText;
  Platform::Ref<Platform::GameObject> Tip;
  float Progress = 0;
  float MaxProgress = 0;
  Platform::Tween AmountTween;
  Platform::Tween tween1;
  Platform::Tween tween2;

  // Where the upright gauge stands during the finale, and its rotation about the depth axis.
  static constexpr glm::vec2 kGaugePosition{220.0f, -75.0f};
  static constexpr float kGaugeDegrees = 90.0f;

  void Awake() override;

  void UpdateSign(int v);
  void UpdateTitle();

 private:
  void Walk(const Message::Msg& msg);
  void ReachEnd(const Message::Msg& msg);
  void GetItem(const Message::Msg& msg);
  void UpdateUIPos(const Message::Msg& msg);
  void EndWait(const Message::Msg& msg);
  void Close(const Message::Msg& msg);
  void Cost(const Message::Msg& msg);

  void SetFillNow(float amount);
};

}  // namespace Quorvel::UIFramework
