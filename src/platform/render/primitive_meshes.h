#pragma once
// The built-in meshes, generated in code. Sizes follow the usual engine primitives:
//   Cube      1 x 1 x 1, centred
//   Sphere    diameter 1
//   Cylinder  diameter 1, height 2 (y -1..1)
//   Capsule   diameter 1, height 2 (hemispheres centred at y = +-0.5)
//   Plane     10 x 10 on the xz plane, facing +y
//   Quad      1 x 1 on the xy plane, facing -z (towards a camera looking down +z)
//   Cone      base diameter 1 at y = -0.5, apex at y = +0.5
// Front faces wind clockwise seen from outside, as this left-handed world draws them.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/mesh.h"

namespace Quorvel::Platform {

std::shared_ptr<Mesh> MakeCubeMesh();
std::shared_ptr<Mesh> MakeSphereMesh(int segments = 24, int rings = 16);
std::shared_ptr<Mesh> MakeCylinderMesh(int segments = 24);
std::shared_ptr<Mesh> MakeCapsuleMesh(int segments = 24, int rings = 8);
std::shared_ptr<Mesh> MakePlaneMesh();
std::shared_ptr<Mesh> MakeQuadMesh();
std::shared_ptr<Mesh> MakeConeMesh(int segments = 24);

// The shared built-in mesh of that name ("Cube", "Sphere", "Cylinder", "Capsule", "Plane",
// "Quad", "Cone"), made once. Throws std::invalid_argument naming an unknown one.
std::shared_ptr<Mesh> BuiltinMesh(std::string_view name);
const std::vector<std::string_view>& BuiltinMeshNames();

// Flips every triangle whose winding disagrees with its vertices' normals, so generators
// can list corners in any order.
void OrientTriangles(const std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices);

}  // namespace Quorvel::Platform
