#pragma once
// The meshes the renderer knows: built-in primitives, and the road strip extruded along a
// path. Prefabs name them in a renderer's "mesh" field by the names below.

#include <array>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>

namespace Quorvel::Platform {

enum class MeshKind { Cube, Sphere, Cylinder, Capsule, Plane, Quad, Cone, Road };

// Indexed by MeshKind.
inline constexpr std::array<std::string_view, 8> kMeshKindNames = {
    "Cube", "Sphere", "Cylinder", "Capsule", "Plane", "Quad", "Cone", "Road"};

std::string_view MeshKindName(MeshKind kind);
std::optional<MeshKind> MeshKindFromName(std::string_view name);

// The size of a primitive's bounds in its own units, centred on its origin: unit cube and
// sphere, cylinder and capsule 1 wide and 2 high, a 10 x 10 ground plane, a 1 x 1 quad facing
// -z, a cone 1 wide and 1 high. A road's bounds depend on its path (see MeshRenderer).
glm::vec3 PrimitiveBoundsSize(MeshKind kind);

}  // namespace Quorvel::Platform
