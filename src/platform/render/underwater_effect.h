#pragma once
// UnderwaterEffect: the underwater look over the whole frame (tint, swaying waves, shimmer),
// shown while its object is active and the component enabled. The level's object tagged
// "PostProcessing" carries it; showing or hiding that object switches the look.
//
// Fields: "tint" (rgba), "strength" (0..1, how far the scene sinks into the tint),
// "waveAmplitude" (fraction of the screen), "waveFrequency".

#include "platform/render/overlay.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class UnderwaterEffect final : public Component {
  QUORVEL_COMPONENT(UnderwaterEffect)

 public:
  UnderwaterLook look;

  void Fields(FieldVisitor& v) override {
    v("tint", look.tint);
    v("strength", look.strength);
    v("waveAmplitude", look.waveAmplitude);
    v("waveFrequency", look.waveFrequency);
  }

 protected:
  // Enrol with the render system while enabled (render_system.cpp).
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Quorvel::Platform
