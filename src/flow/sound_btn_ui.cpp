/*
 * Shows the sound switch as a button with two sprites. A click only asks SoundManager to switch;
 * the sprite changes when the callback bound in OnStart is called with the new state.
 */
#include "flow/sound_btn_ui.h"

#include "flow/sound_manager.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Behaviour {

using Manager::SoundManager;
using Platform::Button;
using Platform::Image;
using Platform::MissingReferenceError;
using Platform::Ref;

void SoundBtnUI::OnCreate() {
  btn = gameObject().GetComponent<Button>();
  btnImg = gameObject().GetComponent<Image>();
  // Fails at creation rather than at the first click or sprite change, as both parts are used
  // later.
  if (!btn || !btnImg)
    throw MissingReferenceError("SoundBtnUI on '" + gameObject().name() +
                                "' needs a Button and an Image on its object");
  btn->onClick.AddListener(*this, [this] { OnClick(); });
}

void SoundBtnUI::OnStart() {
  // The switch outlives the toggle: a destroyed toggle is no longer told.
  SoundManager::BindEvent([self = Ref<SoundBtnUI>(this)](bool on) {
    // The callback holds a Ref, not a raw pointer, so it can tell that the toggle is gone.
    if (SoundBtnUI* live = self.get()) live->UpdateInfo(on);
  });
}

void SoundBtnUI::OnClick() { SoundManager::Switch(); }

void SoundBtnUI::UpdateInfo(bool isSoundEnable) {
  btnImg.Require().SetSprite(isSoundEnable ? soundOnSprite : soundOffSprite);
}

}  // namespace Quorvel::Behaviour
