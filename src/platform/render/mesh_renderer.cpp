#include "platform/render/mesh_renderer.h"

#include <stdexcept>

#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  ownCopy_ = false;
}

const std::shared_ptr<Material>& Renderer::material() {
  if (!material_)
    throw MissingReferenceError("renderer of '" + gameObject().name() + "' has no material");
  if (!ownCopy_) {
    if (spare_) {
      spare_->BecomeCopyOf(*material_);
      material_ = std::move(spare_);
    } else {
      material_ = material_->Clone();
    }
    ownCopy_ = true;
  }
  return material_;
}

void Renderer::ReadyOwnMaterial() {
  if (!ownCopy_ && material_ && !spare_) spare_ = material_->Clone();
}

std::optional<MeshKind> Renderer::meshKindIfKnown() const {
  if (!kindLookedUp_) {
    kind_ = MeshKindFromName(mesh_);
    kindLookedUp_ = true;
  }
  return kind_;
}

MeshKind Renderer::meshKind() const {
  if (auto kind = meshKindIfKnown()) return *kind;
  throw std::invalid_argument("renderer of '" + gameObject().name() + "': unknown mesh '" + mesh_ +
                              "'");
}

void Renderer::SetMesh(MeshKind kind) {
  mesh_ = std::string(MeshKindName(kind));
  kind_ = kind;
  kindLookedUp_ = true;
}

glm::vec3 Renderer::boundsSize() const {
  if (boundsSize_ != glm::vec3(0.0f)) return boundsSize_;
  return PrimitiveBoundsSize(meshKind());
}

void Renderer::Fields(FieldVisitor& v) {
  kindLookedUp_ = false;
  v("mesh", mesh_);
  v("material", material_);
  v("boundsSize", boundsSize_);
}

}  // namespace Quorvel::Platform
