/*
 * Resolves a renderer's mesh name and gives it a private material on demand. The name is looked up
 * once and remembered until SetMesh or Fields changes it. A material stays shared until material()
 * is first called.
 */
#include "platform/render/mesh_renderer.h"

#include <stdexcept>

#include "platform/render/mesh.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  // The new material counts as shared again, so the next material() call copies it.
  ownCopy_ = false;
}

const std::shared_ptr<Material>& Renderer::material() {
  if (!material_)
    throw MissingReferenceError("renderer of '" + gameObject().name() + "' has no material");
  if (!ownCopy_) {
    // A spare made ahead is refilled from the current material, which may have changed since;
    // moving it leaves no spare behind.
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
    // A failed lookup is remembered as well.
    kindLookedUp_ = true;
  }
  return kind_;
}

MeshKind Renderer::meshKind() const {
  if (auto kind = meshKindIfKnown()) return *kind;
  throw std::invalid_argument("renderer of '" + gameObject().name() + "': unknown mesh '" + mesh_ +
                              "'");
}

bool Renderer::SplitModelMesh(std::string_view name, std::string_view& model,
                              std::string_view& node) {
  // Splits at the first '#': "Car#Wheel" gives "Car" and "Wheel". With either side empty it
  // returns false and leaves the outputs alone; the results point into `name`.
  const std::size_t hash = name.find('#');
  if (hash == std::string_view::npos || hash == 0 || hash + 1 == name.size()) return false;
  model = name.substr(0, hash);
  node = name.substr(hash + 1);
  return true;
}

void Renderer::SetMesh(MeshKind kind) {
  modelMesh_.reset();
  mesh_ = std::string(MeshKindName(kind));
  kind_ = kind;
  kindLookedUp_ = true;
}

glm::vec3 Renderer::boundsSize() const {
  // All zeros means no size was set.
  if (boundsSize_ != glm::vec3(0.0f)) return boundsSize_;
  return PrimitiveBoundsSize(meshKind());
}

void Renderer::Fields(FieldVisitor& v) {
  // Dropped first because the visitor may write a new mesh name.
  kindLookedUp_ = false;
  modelMesh_.reset();
  v("mesh", mesh_);
  v("material", material_);
  v("boundsSize", boundsSize_);
}

}  // namespace Quorvel::Platform
