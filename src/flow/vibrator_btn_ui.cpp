/*
 * Connects the button to the haptics switch in a loop. A click goes to VibratorManager, whose
 * listener call comes back to UpdateInfo() and changes the picture, so the click handler never
 * touches the image itself.
 */
#include "flow/vibrator_btn_ui.h"

#include "flow/vibrator_manager.h"
#include "platform/scene/game_object.h"

using Quorvel::Platform::Button;
using Quorvel::Platform::Image;
using Quorvel::Platform::MissingReferenceError;
using Quorvel::Platform::Ref;

void VibratorBtnUI::OnCreate() {
  btn = gameObject().GetComponent<Button>();
  btnImg = gameObject().GetComponent<Image>();
  if (VibratorManager::IsiPadOriPod()) {
    gameObject().SetActive(false);
    // Leaves _isFirstLoad false, so a hidden toggle neither needs its components nor binds to the
    // switch in OnStart().
    return;
  }
  if (!btn || !btnImg)
    throw MissingReferenceError("VibratorBtnUI on '" + gameObject().name() +
                                "' needs a Button and an Image on its object");
  btn->onClick.AddListener(*this, [this] { OnClick(); });
  _isFirstLoad = true;
}

void VibratorBtnUI::OnStart() {
  if (!_isFirstLoad) return;
  _isFirstLoad = false;
  // The switch outlives the toggle: a destroyed toggle is no longer told.
  VibratorManager::BindEvent([self = Ref<VibratorBtnUI>(this)](bool on) {
    if (VibratorBtnUI* live = self.get()) live->UpdateInfo(on);
  });
}

void VibratorBtnUI::OnClick() {
  VibratorManager::Switch();
  // Comes after the flip because Trigger() checks the new state: switching on pulses, switching
  // off stays silent.
  VibratorManager::Trigger(HapticKind::Selection);
}

void VibratorBtnUI::UpdateInfo(bool isVibratorEnable) {
  Image& image = btnImg.Require();
  image.SetSprite(nullptr);
  image.SetSprite(isVibratorEnable ? vibratorOnSprite : vibratorOffSprite);
}
