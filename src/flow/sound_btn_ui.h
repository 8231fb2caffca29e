#pragma once
// SoundBtnUI: the sound toggle, the haptics toggle's neighbour on the start window. Put on a
// button object with an Image; a press flips the sound switch and the image shows the on or
// the off picture, following every change of the switch.
//
// Fields: "soundOnSprite", "soundOffSprite" (texture asset paths).

#include <memory>

#include "platform/assets/texture.h"
#include "platform/gui/button.h"
#include "platform/gui/image.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/ref.h"

namespace Quorvel::Behaviour {

class SoundBtnUI final : public Platform::Component {
  QUORVEL_COMPONENT(SoundBtnUI)

 public:
  Platform::Ref<Platform::Button> btn;
  Platform::Ref<Platform::Image> btnImg;
  std::shared_ptr<Platform::Texture> soundOnSprite;
  std::shared_ptr<Platform::Texture> soundOffSprite;

  void OnClick();
  void UpdateInfo(bool isSoundEnable);

  void Fields(Platform::FieldVisitor& v) override {
    v("soundOnSprite", soundOnSprite);
    v("soundOffSprite", soundOffSprite);
  }

 protected:
  void OnCreate() override;
  void OnStart() override;
};

}  // namespace Quorvel::Behaviour
