/*
 * Lets labels share one material until material() is first called, which swaps in a copy of the
 * label's own.
 */
#include "platform/gui/text.h"

namespace Quorvel::Platform {

void Text::SetSharedMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  ownCopy_ = false;
}

const std::shared_ptr<Material>& Text::material() const {
  if (!ownCopy_) {
    material_ = material_ ? material_->Clone() : std::make_shared<Material>("Text");
    // Gives an outline tween a value to start from even if the material had none.
    if (!material_->HasProperty(kOutlineWidth)) material_->SetFloat(kOutlineWidth, 0.0f);
    ownCopy_ = true;
  }
  return material_;
}

float Text::outlineWidth() const {
  // Reads without making the copy, so asking for the width leaves the material shared.
  if (!material_) return 0.0f;
  const int index = material_->FindProperty(kOutlineWidth);
  if (index < 0 || material_->properties()[index].kind != MaterialPropertyKind::Float) return 0.0f;
  return material_->ValueAt(index).x;
}

void Text::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("text", text_);
  v("fontSize", fontSize_);
  v("alignment", alignment_);
  v("richText", richText_);
  v("material", material_);
}

}  // namespace Quorvel::Platform
