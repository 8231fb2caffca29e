/*
 * Derives the quad and its texture coordinates from the same pixel part, which falls back to the
 * whole texture when its width or height is not positive.
 */
#include "platform/gui/sprite.h"

namespace Quorvel::Platform {

void Sprite::SetSprite(std::shared_ptr<Texture> texture, const glm::vec4& rect,
                       const glm::vec2& pivot) {
  texture_ = std::move(texture);
  rect_ = rect;
  pivot_ = pivot;
}

glm::vec4 Sprite::pixelRect() const {
  if (rect_.z > 0 && rect_.w > 0) return rect_;
  if (!texture_) return glm::vec4(0.0f);
  return {0.0f, 0.0f, static_cast<float>(texture_->width()),
          static_cast<float>(texture_->height())};
}

UiRect Sprite::localRect() const {
  const glm::vec4 r = pixelRect();
  // A part of 200 by 100 pixels at 100 per unit with pivot 0.5 becomes 2 by 1 units, starting at
  // (-1, -0.5).
  const glm::vec2 size = pixelsPerUnit_ > 0 ? glm::vec2(r.z, r.w) / pixelsPerUnit_ : glm::vec2(0);
  return {-pivot_ * size, size};
}

UiRect Sprite::uvRect() const {
  const glm::vec4 r = pixelRect();
  // Keeps a zero size out of the division below.
  if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {{0, 0}, {1, 1}};
  const glm::vec2 texSize(texture_->width(), texture_->height());
  return {glm::vec2(r.x, r.y) / texSize, glm::vec2(r.z, r.w) / texSize};
}

void Sprite::Fields(FieldVisitor& v) {
  v("texture", texture_);
  v("rect", rect_);
  v("pivot", pivot_);
  v("pixelsPerUnit", pixelsPerUnit_);
  v("color", color_);
}

}  // namespace Quorvel::Platform
