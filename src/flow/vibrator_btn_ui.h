#pragma once
// VibratorBtnUI: the haptics toggle. Put on a button object with an Image; a press flips the
// switch (turning it on confirms with a selection pulse) and the image shows the on or the
// off picture, following every change of the switch. Hidden on tablets and music players.
//
// Fields: "vibratorOnSprite", "vibratorOffSprite" (texture asset paths).

#include <memory>

#include "platform/assets/texture.h"
#include "platform/gui/button.h"
#include "platform/gui/image.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/ref.h"

class VibratorBtnUI final : public Quorvel::Platform::Component {
  QUORVEL_COMPONENT(VibratorBtnUI)

 public:
  Quorvel::Platform::Ref<Quorvel::Platform::Button> btn;
  Quorvel::Platform::Ref<Quorvel::Platform::Image> btnImg;
  std::shared_ptr<Quorvel::Platform::Texture> vibratorOnSprite;
  std::shared_ptr<Quorvel::Platform::Texture> vibratorOffSprite;

  void OnClick();
  void UpdateInfo(bool isVibratorEnable);

  void Fields(Quorvel::Platform::FieldVisitor& v) override {
    v("vibratorOnSprite", vibratorOnSprite);
    v("vibratorOffSprite", vibratorOffSprite);
  }

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  bool _isFirstLoad = false;
};
