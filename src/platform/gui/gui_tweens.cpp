/*
 * Pairs a getter and a setter of the widget for each tween, so that values pass through the
 * widget's own rules, while the outline width goes through the label's material.
 */
#include "platform/gui/gui_tweens.h"

#include <algorithm>

#include "platform/gui/graphic.h"
#include "platform/gui/image.h"
#include "platform/gui/rect_transform.h"
#include "platform/gui/sprite.h"
#include "platform/gui/text.h"
#include "platform/tween/tweens.h"

namespace Quorvel::Platform::Tweens {
namespace {

float SpriteAlpha(const Sprite& sprite) { return sprite.color().a; }
void SetSpriteAlpha(Sprite& sprite, float alpha) {
  // Reads the colour again at each write, so a change of red, green or blue made during the fade
  // survives.
  glm::vec4 c = sprite.color();
  c.a = alpha;
  sprite.SetColor(c);
}

}  // namespace

Tween Color(Graphic& graphic, const glm::vec4& end, float duration) {
  return Property<&Graphic::color, &Graphic::SetColor>(graphic, end, duration);
}

Tween Fade(Graphic& graphic, float alpha, float duration) {
  return Property<&Graphic::alpha, &Graphic::SetAlpha>(graphic, alpha, duration);
}

Tween Color(Sprite& sprite, const glm::vec4& end, float duration) {
  return Property<&Sprite::color, &Sprite::SetColor>(sprite, end, duration);
}

Tween Fade(Sprite& sprite, float alpha, float duration) {
  return Property<&SpriteAlpha, &SetSpriteAlpha>(sprite, alpha, duration);
}

Tween Fill(Image& image, float amount, float duration) {
  // Without the clamp, a linear tween from 0 to 1.5 would stand at 1 for its last third.
  return Property<&Image::fillAmount, &Image::SetFillAmount>(image, std::clamp(amount, 0.0f, 1.0f),
                                                             duration);
}

Tween AnchorPos(RectTransform& rect, const glm::vec2& end, float duration) {
  return Property<&RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition>(rect, end,
                                                                                         duration);
}

Tween OutlineWidth(Text& text, float width, float duration) {
  // material() first gives the label its own copy, so other labels on the same shared material
  // keep their outline.
  return MaterialFloat(text.material(), Text::kOutlineWidth, width, duration, &text);
}

}  // namespace Quorvel::Platform::Tweens
