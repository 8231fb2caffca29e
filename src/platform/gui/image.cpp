/*
 * Crops the rectangle and the texture coordinates by the same fraction, so a filled picture is cut
 * off rather than squeezed.
 */
#include "platform/gui/image.h"

#include <algorithm>

#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

void Image::SetFillAmount(float amount) {
  // NaN falls to 0 rather than through the clamp.
  fillAmount_ = amount > 0.0f ? std::min(amount, 1.0f) : 0.0f;
}

Image::Visible Image::VisiblePart() const {
  const RectTransform* layout = rectTransform();
  Visible part{layout ? layout->rect() : UiRect{}, UiRect{{0, 0}, {1, 1}}};
  if (type_ != Type::Filled) return part;
  const int axis = fillMethod_ == FillMethod::Horizontal ? 0 : 1;
  const float full = part.rect.size[axis];
  part.rect.size[axis] = full * fillAmount_;
  part.uv.size[axis] = fillAmount_;
  if (fillOrigin_ == FillOrigin::End) {
    // With min -50, width 100 and fill 0.25 the visible part starts at 25 and is 25 wide; its
    // texture part starts at 0.75.
    part.rect.min[axis] += full * (1.0f - fillAmount_);
    part.uv.min[axis] = 1.0f - fillAmount_;
  }
  return part;
}

void Image::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("sprite", sprite_);
  v("imageType", type_);
  v("fillMethod", fillMethod_);
  v("fillOrigin", fillOrigin_);
  // Loading writes past the clamp; OnFieldsLoaded applies it afterwards.
  v("fillAmount", fillAmount_);
}

}  // namespace Quorvel::Platform
