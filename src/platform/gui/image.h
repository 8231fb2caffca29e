#pragma once
// Image: a picture (a whole texture) or, without one, a plain colour over its rectangle, tinted
// by its colour. In the filled mode only a part of it shows: `fillAmount` (0..1) of its width
// (Horizontal) or height (Vertical), measured from the origin end (0: left or bottom, 1: right
// or top). The pointer hits the whole rectangle whatever the fill.
//
// Fields: "color", "raycastTarget" (true unless set), "sprite" (a texture asset path or null),
// "imageType" (0 Simple, 1 Filled), "fillMethod" (0 Horizontal, 1 Vertical), "fillOrigin" (0 or 1),
// "fillAmount".

#include <memory>

#include "platform/assets/texture.h"
#include "platform/gui/graphic.h"
#include "platform/gui/rect_transform.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class Image final : public Graphic {
  QUORVEL_COMPONENT(Image)

 public:
  enum class Type { Simple = 0, Filled = 1 };
  enum class FillMethod { Horizontal = 0, Vertical = 1 };
  enum class FillOrigin { Start = 0, End = 1 };  // left/bottom, right/top

  Image() : Graphic(true) {}

  const std::shared_ptr<Texture>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Texture> sprite) { sprite_ = std::move(sprite); }

  Type type() const { return type_; }
  void SetType(Type type) { type_ = type; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method) { fillMethod_ = method; }
  FillOrigin fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(FillOrigin origin) { fillOrigin_ = origin; }
  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void SetFillAmount(float amount);

  // The part that shows, in the element's local space, and the matching part of the picture
  // in texture coordinates (0..1, v up). The whole of both unless filled.
  struct Visible {
    UiRect rect;
    UiRect uv;
  };
  Visible VisiblePart() const;

  void Fields(FieldVisitor& v) override;

 protected:
  void OnFieldsLoaded() override { SetFillAmount(fillAmount_); }

 private:
  std::shared_ptr<Texture> sprite_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  FillOrigin fillOrigin_ = FillOrigin::Start;
  float fillAmount_ = 1.0f;
};

}  // namespace Quorvel::Platform
