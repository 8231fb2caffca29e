/*
 * Turns mesh kinds into names and back by their position in the name table, whose order must
 * therefore match the enum's, and gives each primitive's size. Names match exactly, case included.
 */
#include "platform/render/mesh_kind.h"

namespace Quorvel::Platform {

std::string_view MeshKindName(MeshKind kind) { return kMeshKindNames[static_cast<int>(kind)]; }

std::optional<MeshKind> MeshKindFromName(std::string_view name) {
  for (std::size_t i = 0; i < kMeshKindNames.size(); ++i)
    if (kMeshKindNames[i] == name) return static_cast<MeshKind>(i);
  return std::nullopt;
}

glm::vec3 PrimitiveBoundsSize(MeshKind kind) {
  switch (kind) {
    case MeshKind::Cube:
      return {1, 1, 1};
    case MeshKind::Sphere:
      return {1, 1, 1};
    case MeshKind::Cylinder:
      return {1, 2, 1};
    case MeshKind::Capsule:
      return {1, 2, 1};
    case MeshKind::Plane:
      return {10, 0, 10};
    case MeshKind::Quad:
      return {1, 1, 0};
    case MeshKind::Cone:
      return {1, 1, 1};
    // Zero because a road has no fixed size.
    case MeshKind::Road:
      return {0, 0, 0};
  }
  return {0, 0, 0};
}

}  // namespace Quorvel::Platform
