/*
 * Turns run messages into the progress bar, its title and the pickup sign. Progress is signed
 * during the walk, positive towards the fly titles and negative towards the swim ones. ReachEnd
 * makes it positive and keeps it as MaxProgress, and Cost then drains it against that value. Close
 * restores the parts hidden at the finale, ready for the next Walk.
 */
#include "windows/running_panel.h"

#include <cmath>
#include <cstdlib>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "core/extend.h"
#include "core/message/message_manager.h"
#include "core/save_extend.h"
#include "flow/config.h"
#include "flow/enums.h"
#include "flow/game_manager.h"
#include "flow/play_state_manager.h"
#include "platform/gui/gui_tweens.h"
#include "platform/tween/tweens.h"

namespace Quorvel::UIFramework {

using Data::Config;
using Enum::MessageType;
using Enum::PlayState;
using Message::MessageManager;
using Platform::Tweens::AnchorPos;
using Platform::Tweens::Fade;
using Platform::Tweens::Fill;
using Platform::Tweens::Scale;
using Util::Tools::Extend;

namespace {

constexpr glm::vec4 kGreen(0, 1, 0, 1);
constexpr glm::vec4 kRed(1, 0, 0, 1);
constexpr float kFillSeconds = 0.2f;
constexpr float kFollowSeconds = 0.1f;

std::string LevelCaption() {
  return "Level " + std::to_string(Util::Tools::SaveExtend::Get<int>(Config::QRVLevel, 1));
}

}  // namespace

void RunningPanel::Awake() {
  UIComponent::Awake();
  Hide(0);

  ProgressRect = &Child<Platform::RectTransform>("Progress");
  ProgressImage = &Child<Platform::Image>("Progress/ProgressImage");
  ProgressTitle = &Child<Platform::Text>("Progress/ProgressTitle");
  ProgressText = &Child<Platform::Text>("Progress/ProgressText");
  LevelText = &Child<Platform::Text>("LevelText");
  Platform::Text& tipLabel = Child<Platform::Text>("Tip");
  Tip = &tipLabel.gameObject();

  MessageManager& bus = MessageManager::Instance();
  bus.RegisterListener(PlayState::Walk, Listener(&RunningPanel::Walk));
  bus.RegisterListener(MessageType::ReachEnd, Listener(&RunningPanel::ReachEnd));
  bus.RegisterListener(MessageType::GetItem, Listener(&RunningPanel::GetItem));
  bus.RegisterListener(MessageType::UpdateUIPos, Listener(&RunningPanel::UpdateUIPos));
  bus.RegisterListener(PlayState::EndWait, Listener(&RunningPanel::EndWait));
  bus.RegisterListener(PlayState::Success, Listener(&RunningPanel::Close));
  bus.RegisterListener(PlayState::Fail, Listener(&RunningPanel::Close));
  bus.RegisterListener(MessageType::Cost, Listener(&RunningPanel::Cost));

  ProgressImage->SetFillAmount(0);
  ProgressText->gameObject().SetActive(false);
  Tip->SetActive(false);
  Extend::TextBreath(tipLabel);
}

// Kills the tween held in AmountTween first, as its next step would overwrite the amount set here.
void RunningPanel::SetFillNow(float amount) {
  AmountTween.Kill();
  ProgressImage->SetFillAmount(amount);
}

void RunningPanel::Walk(const Message::Msg&) {
  Show(0);
  LevelText->SetText(LevelCaption());
  Progress = 0;
  ProgressImage->SetFillAmount(0);
}

// Adds a signed pickup and clamps the sum to the total on either side. At the limit the bar is set
// full directly, because the remainder used below would read 0 if the total is a whole number of
// stages.
void RunningPanel::GetItem(const Message::Msg& msg) {
  const int v = msg.Data().As<int>();
  Progress += static_cast<float>(v);
  if (std::abs(Progress) >= static_cast<float>(Config::TotalProgress)) {
    Progress = Progress > 0 ? static_cast<float>(Config::TotalProgress)
                            : -static_cast<float>(Config::TotalProgress);
    SetFillNow(1);
  } else {
    const auto space = static_cast<float>(Config::ProgressSpace);
    // The fill ignores the sign: with 50-point stages, 70 and -70 both leave 20, a fill of 0.4. A
    // sum exactly on a stage boundary leaves 0, and the bar empties at once instead of sliding
    // back.
    const float within = std::fmod(std::abs(Progress), space) / space;
    if (within != 0) {
      // An earlier fill tween keeps running; the newer one ends last.
      AmountTween = Fill(*ProgressImage, within, kFillSeconds);
    } else {
      SetFillNow(0);
    }
  }
  UpdateSign(v);
  UpdateTitle();
}

void RunningPanel::UpdateSign(int v) {
  // Both tweens of the previous sign must stop, or its fade would finish later and hide the sign
  // shown now.
  tween1.Kill();
  tween2.Kill();
  Platform::Text& sign = ProgressText.Require();
  sign.gameObject().SetActive(true);
  // The last sign may have shrunk to nothing, so the scale is reset before it pops up to 1.
  sign.transform().SetLocalScale(glm::vec3(0.9f));

  const Enum::Way way = Manager::GameManager::Instance().way;
  // Good means towards the chosen way, not a positive number: -10 while swimming shows a green
  // "+10", and the same -10 while flying shows a red "-10".
  const bool good = (v < 0 && way == Enum::Way::Swim) || (v > 0 && way == Enum::Way::Fly);
  // Widened before taking the absolute value, since the lowest int has no positive counterpart in
  // int.
  const std::string amount = std::to_string(std::llabs(static_cast<long long>(v)));
  // Setting the colour also restores the alpha, which the previous fade may have taken to 0.
  sign.SetColor(good ? kGreen : kRed);
  sign.SetText((good ? "+" : "-") + amount);

  std::weak_ptr<RunningPanel> self = WeakSelf<RunningPanel>();
  tween1 = Scale(sign.transform(), 1.0f, 0.2f).SetEase(Platform::Ease::OutBack).OnComplete([self] {
    auto panel = self.lock();
    Platform::Text* label = panel ? panel->ProgressText.get() : nullptr;
    if (!label) return;
    // The follow-up tweens are stored in the same members, so a new pickup can kill the sign at
    // whichever stage it has reached.
    panel->tween1 = Scale(label->transform(), 0.0f, 1.0f);
    panel->tween2 = Fade(*label, 0.0f, 1.0f).OnComplete([self] {
      auto live = self.lock();
      if (Platform::Text* text = live ? live->ProgressText.get() : nullptr)
        text->gameObject().SetActive(false);
    });
  });
}

// A Progress of exactly 0 takes the first swim title. With 50-point stages, 70 picks index 1, and
// anything past the end of the list keeps the last title.
void RunningPanel::UpdateTitle() {
  const auto& titles = Progress > 0 ? Config::FlyTitle : Config::SwimTitle;
  std::size_t i = static_cast<std::size_t>(std::abs(Progress)) /
                  static_cast<std::size_t>(Config::ProgressSpace);
  if (i >= titles.size()) i = titles.size() - 1;
  ProgressTitle->SetText(std::string(titles[i]));
}

// The payload is read only during the walk, as the bar's new anchor position. In EndWait the
// message just moves the bar to its fixed place, and other states ignore it.
void RunningPanel::UpdateUIPos(const Message::Msg& msg) {
  const PlayState state = Manager::PlayStateManager::Instance().curState();
  Platform::RectTransform& bar = ProgressRect.Require();
  if (state == PlayState::Walk) {
    AnchorPos(bar, msg.Data().As<glm::vec2>(), kFollowSeconds);
    // glm takes w first, so this is the identity; it undoes the quarter turn left by an earlier
    // finale.
    bar.SetLocalRotation(glm::quat(1, 0, 0, 0));
  } else if (state == PlayState::EndWait) {
    AnchorPos(bar, kGaugePosition, kFollowSeconds);
    bar.SetLocalRotation(glm::angleAxis(glm::radians(kGaugeDegrees), glm::vec3(0, 0, 1)));
  }
}

// The payload tells whether the player has tapped: until then the tip shows and the bar is hidden,
// afterwards the reverse.
void RunningPanel::EndWait(const Message::Msg& msg) {
  const bool tapped = msg.Data().As<bool>();
  Tip->SetActive(!tapped);
  ProgressRect->gameObject().SetActive(tapped);
}

void RunningPanel::ReachEnd(const Message::Msg&) {
  ProgressRect->gameObject().SetActive(false);
  ProgressTitle->gameObject().SetActive(false);
  ProgressText->gameObject().SetActive(false);
  ProgressText->SetText(std::string(Config::SwimTitle[0]));
  // A swim run ends below zero, and Cost ignores values that are not positive, so -120 becomes 120
  // here to be drained like a fly run.
  Progress = std::abs(Progress);
  MaxProgress = Progress;
  SetFillNow(1);
}

// With a MaxProgress of 120 and Progress at 90, a cost of 30 leaves 60 and a fill of 0.5. The last
// cost may take Progress below zero; later ones then return at once.
void RunningPanel::Cost(const Message::Msg& msg) {
  if (Progress <= 0) return;
  Progress -= msg.Data().As<float>();
  // Without a full value (no judgement came first) the gauge reads full.
  const float target = MaxProgress > 0 ? Progress / MaxProgress : 1.0f;
  AmountTween = Fill(*ProgressImage, target, kFillSeconds);  // clamped to 0..1
}

void RunningPanel::Close(const Message::Msg&) {
  Hide(0);
  ProgressTitle->gameObject().SetActive(true);
  ProgressText->gameObject().SetActive(true);
  ProgressRect->gameObject().SetActive(true);
  UpdateTitle();
}

}  // namespace Quorvel::UIFramework
