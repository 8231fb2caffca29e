#pragma once
// Tweens of canvas widgets, on the tween layer's property extension (tweens.h). The widget is
// the tween's owner: destroying its object kills the tween. Rules as in tween.h.
//
//     Tweens::Fill(progressImage, 0.1f, 0.2f);
//     Tweens::Fade(signText, 0.0f, 1.0f).OnComplete([...] { ... });
//     Tweens::OutlineWidth(tip, 0.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);

#include <glm/glm.hpp>

#include "platform/tween/tween.h"

namespace Quorvel::Platform {

class Graphic;
class Image;
class RectTransform;
class Sprite;
class Text;

namespace Tweens {

// Colour with alpha of an image or a label.
Tween Color(Graphic& graphic, const glm::vec4& end, float duration);
// Alpha alone; the colour's red, green and blue stay as they are at each step.
Tween Fade(Graphic& graphic, float alpha, float duration);
Tween Color(Sprite& sprite, const glm::vec4& end, float duration);
Tween Fade(Sprite& sprite, float alpha, float duration);
// An image's fill amount; an end outside 0..1 is clamped to it.
Tween Fill(Image& image, float amount, float duration);
// An element's anchored position.
Tween AnchorPos(RectTransform& rect, const glm::vec2& end, float duration);
// A label's outline width: "_OutlineWidth" of its own material (Text::material()).
Tween OutlineWidth(Text& text, float width, float duration);

}  // namespace Tweens
}  // namespace Quorvel::Platform
