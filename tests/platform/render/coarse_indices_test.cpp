// The coarse triangles a dense mesh is drawn with in the depth map and far off.

#include "platform/render/coarse_indices.h"

#include <gtest/gtest.h>

#include "platform/render/mesh.h"
#include "platform/render/primitive_meshes.h"

namespace Quorvel::Platform {
namespace {

Bounds BoundsOf(const Mesh& mesh, const std::vector<std::uint32_t>& indices) {
  glm::vec3 lo(INFINITY), hi(-INFINITY);
  for (std::uint32_t i : indices) {
    lo = glm::min(lo, mesh.vertices()[i].position);
    hi = glm::max(hi, mesh.vertices()[i].position);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

TEST(CoarseIndices, ADenseShapeKeepsItsOutlineWithFarFewerTriangles) {
  // A smooth sphere, a tall thin post and a flat disc: the cells follow each axis, so the thin
  // sides do not collapse.
  struct Case {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    glm::vec3 scale;
  };
  for (const Case& c : {Case{"sphere", MakeSphereMesh(48, 32), {1, 1, 1}},
                        Case{"post", MakeSphereMesh(32, 24), {0.1f, 3.0f, 0.1f}},
                        Case{"disc", MakeCylinderMesh(64), {1.0f, 0.02f, 1.0f}}}) {
    SCOPED_TRACE(c.name);
    std::vector<MeshVertex> vertices = c.mesh->vertices();
    for (MeshVertex& v : vertices) v.position *= c.scale;
    const Mesh mesh("shape", vertices, c.mesh->indices());
    const std::vector<std::uint32_t> coarse = CoarseIndices(mesh);
    ASSERT_FALSE(coarse.empty());
    ASSERT_EQ(coarse.size() % 3, 0u);
    EXPECT_LT(coarse.size() * 2, mesh.indices().size()) << "at least half the triangles go";
    for (std::size_t t = 0; t < coarse.size(); t += 3) {
      ASSERT_LT(std::max({coarse[t], coarse[t + 1], coarse[t + 2]}), mesh.vertices().size());
      EXPECT_TRUE(coarse[t] != coarse[t + 1] && coarse[t + 1] != coarse[t + 2] &&
                  coarse[t] != coarse[t + 2])
          << "no triangle without area";
    }
    // Its extent on every axis is the mesh's own, to within a cell.
    const glm::vec3 cell = mesh.bounds().extents * 2.0f / float(kCoarseCellsPerAxis);
    const Bounds b = BoundsOf(mesh, coarse);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(b.min()[axis], mesh.bounds().min()[axis] - 1e-5f);
      EXPECT_LE(b.min()[axis], mesh.bounds().min()[axis] + cell[axis]) << "axis " << axis;
      EXPECT_GE(b.max()[axis], mesh.bounds().max()[axis] - cell[axis]) << "axis " << axis;
    }
  }
}

TEST(CoarseIndices, AShapeWithLittleToSpareIsDrawnAsItIs) {
  EXPECT_TRUE(CoarseIndices(*MakeCubeMesh()).empty());
  EXPECT_TRUE(CoarseIndices(Mesh("empty", {}, {})).empty());
  // So small against its cells that nothing would be left.
  EXPECT_TRUE(CoarseIndices(*MakeSphereMesh(8, 6), 1).empty());
}

}  // namespace
}  // namespace Quorvel::Platform
