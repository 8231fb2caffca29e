#pragma once
// Text: a label in its rectangle: the text, a colour with alpha, a font size in canvas units
// and an alignment. A rich-text label reads colour tags in its text and draws an outline whose
// width is the float "_OutlineWidth" of its material, so a material tween can make it breathe.
// Glyphs are the renderer's business; the label only keeps what to draw.
//
// The material is shared as assigned (like a font's material); material() gives the label its
// own copy on first use, so animating one label leaves the others alone. A label without a
// material gets an own "Text" material with "_OutlineWidth" 0 on first use.
//
// Labels do not catch the pointer unless "raycastTarget" is set, so a caption laid over a
// button leaves the button clickable.
//
// Fields: "text", "color", "raycastTarget", "fontSize", "alignment" (0..8: upper left, upper
// centre, upper right, middle left, ..., lower right), "richText", "material" (asset path).

#include <memory>
#include <string>

#include "platform/gui/graphic.h"
#include "platform/render/material.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

enum class TextAlignment {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text final : public Graphic {
  QUORVEL_COMPONENT(Text)

 public:
  static constexpr std::string_view kOutlineWidth = "_OutlineWidth";

  Text() : Graphic(false) {}

  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  float fontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  TextAlignment alignment() const { return alignment_; }
  void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }
  bool richText() const { return richText_; }
  void SetRichText(bool rich) { richText_ = rich; }

  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  // Also drops an own copy made before.
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // The label's own material (see above); it always has "_OutlineWidth".
  const std::shared_ptr<Material>& material() const;
  // The same: the font material that text effects animate.
  std::shared_ptr<Material> fontMaterial() const { return material(); }

  // "_OutlineWidth" of the material in use; 0 without a material or without the property.
  float outlineWidth() const;
  void SetOutlineWidth(float width) { material()->SetFloat(kOutlineWidth, width); }

  void Fields(FieldVisitor& v) override;

 protected:
  void OnFieldsLoaded() override { ownCopy_ = false; }

 private:
  std::string text_;
  float fontSize_ = 40.0f;
  TextAlignment alignment_ = TextAlignment::MiddleCenter;
  bool richText_ = false;
  // Mutable: the own copy is made on first use, also through a const label.
  mutable std::shared_ptr<Material> material_;
  mutable bool ownCopy_ = false;
};

}  // namespace Quorvel::Platform
