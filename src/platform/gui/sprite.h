#pragma once
// Sprite: a textured quad drawn by its object's Transform, for pictures that move freely
// rather than by layout (the coins that fly over the windows). Put on the interface layer
// (kUiLayer) and hung under a canvas element, it is drawn in canvas space, in the canvas's
// draw order, above the elements before it.
//
// The quad is a part of the texture (`rect`, in pixels from the texture's lower-left corner;
// an empty rect is the whole texture) measured in local units of `pixelsPerUnit` pixels each,
// and placed so that `pivot` (0..1 across the part) sits on the object's origin.
//
// Fields: "texture", "rect" ([x, y, width, height]), "pivot", "pixelsPerUnit", "color".

#include <glm/glm.hpp>
#include <memory>

#include "platform/assets/texture.h"
#include "platform/gui/rect_transform.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class Sprite final : public Component {
  QUORVEL_COMPONENT(Sprite)

 public:
  static constexpr float kDefaultPixelsPerUnit = 100.0f;

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  // A part of `texture` ({0, 0, 0, 0}: all of it) with its pivot.
  void SetSprite(std::shared_ptr<Texture> texture, const glm::vec4& rect = glm::vec4(0.0f),
                 const glm::vec2& pivot = glm::vec2(0.5f));

  // The part in pixels; the whole texture when none was given (empty without a texture).
  glm::vec4 pixelRect() const;
  const glm::vec2& pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  void SetPixelsPerUnit(float ppu) { pixelsPerUnit_ = ppu; }
  const glm::vec4& color() const { return color_; }
  void SetColor(const glm::vec4& color) { color_ = color; }

  // The quad in the object's local space.
  UiRect localRect() const;
  // Texture coordinates of the part (0..1, v up).
  UiRect uvRect() const;

  void Fields(FieldVisitor& v) override;

 private:
  std::shared_ptr<Texture> texture_;
  glm::vec4 rect_{0.0f};
  glm::vec2 pivot_{0.5f};
  float pixelsPerUnit_ = kDefaultPixelsPerUnit;
  glm::vec4 color_{1.0f};
};

}  // namespace Quorvel::Platform
