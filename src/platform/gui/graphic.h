#pragma once
// Graphic: the base of what a canvas draws in its rectangle (Image, Text). It carries a colour
// with alpha and whether it catches the pointer (raycastTarget). The element's rectangle is
// its object's RectTransform.

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace Quorvel::Platform {

class RectTransform;

class Graphic : public Component {
 public:
  const glm::vec4& color() const { return color_; }
  void SetColor(const glm::vec4& color) { color_ = color; }
  float alpha() const { return color_.a; }
  void SetAlpha(float alpha) { color_.a = alpha; }

  // Whether the pointer stops at this graphic (a transparent one still catches it).
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool catches) { raycastTarget_ = catches; }

  // The object's RectTransform, or nullptr when it has none (then it is neither drawn nor hit).
  RectTransform* rectTransform() const;

  void Fields(FieldVisitor& v) override {
    v("color", color_);
    v("raycastTarget", raycastTarget_);
  }

 protected:
  explicit Graphic(bool raycastTarget) : raycastTarget_(raycastTarget) {}

 private:
  glm::vec4 color_{1.0f};
  bool raycastTarget_;
};

}  // namespace Quorvel::Platform
