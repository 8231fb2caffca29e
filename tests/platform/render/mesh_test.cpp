/*
 * Checks the geometry of the built-in shapes and of road strips, and the input that meshes refuse.
 * The shapes are measured from their vertices and indices: size against the mesh kind, volume and
 * winding through one signed sum, and facing by the normal of the first triangle. The road tests
 * count and measure the vertex pairs laid along a path, including a bend and a repeated point.
 */
#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "platform/render/mesh_kind.h"
#include "platform/render/primitive_meshes.h"
#include "platform/render/road_mesh.h"

namespace Quorvel::Platform {
namespace {

// Volume by the divergence theorem: positive and right only when every triangle winds the
// same way relative to its outside, and the surface is closed.
double SignedVolume(const Mesh& mesh) {
  // Each triangle adds six times the signed volume of the tetrahedron it spans with the origin,
  // hence the single division at the end. For a unit cube around the origin, each of 12 triangles
  // has area 0.5 and lies 0.5 away, adding 0.5; the sum 6 gives volume 1.
  double volume = 0;
  const auto& v = mesh.vertices();
  const auto& i = mesh.indices();
  for (std::size_t t = 0; t < i.size(); t += 3)
    volume += glm::dot(glm::dvec3(v[i[t]].position), glm::cross(glm::dvec3(v[i[t + 1]].position),
                                                                glm::dvec3(v[i[t + 2]].position)));
  return volume / 6.0;
}

TEST(PrimitiveMeshes, EveryBuiltinIsValidAndSizedLikeItsKind) {
  for (std::string_view name : BuiltinMeshNames()) {
    SCOPED_TRACE(std::string(name));
    auto mesh = BuiltinMesh(name);
    ASSERT_FALSE(mesh->indices().empty());
    EXPECT_EQ(mesh, BuiltinMesh(name)) << "made once, shared";
    for (const MeshVertex& v : mesh->vertices()) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    // Extents are half sizes, so they are doubled. Dereferencing the looked-up kind relies on
    // every built-in mesh name also being a mesh kind name.
    const glm::vec3 size = mesh->bounds().extents * 2.0f;
    const glm::vec3 expected = PrimitiveBoundsSize(*MeshKindFromName(name));
    EXPECT_NEAR(size.x, expected.x, 1e-4f);
    EXPECT_NEAR(size.y, expected.y, 1e-4f);
    EXPECT_NEAR(size.z, expected.z, 1e-4f);
    EXPECT_NEAR(glm::length(mesh->bounds().center), 0.0f, 1e-4f);
  }
  EXPECT_THROW(BuiltinMesh("Teapot"), std::invalid_argument);
}

TEST(PrimitiveMeshes, ClosedShapesWindOutwardsAndEncloseTheirVolume) {
  const double pi = glm::pi<double>();
  // The round shapes have radius 0.5, so r squared is 0.25 and r cubed 0.125. The capsule is a
  // cylinder of length 1 plus one whole sphere from its two ends; the cone has height 1.
  const struct {
    std::string_view name;
    double volume;
  } cases[] = {{"Cube", 1.0},
               {"Sphere", pi / 6.0},
               {"Cylinder", pi * 0.25 * 2.0},
               {"Capsule", pi * 0.25 * 1.0 + 4.0 / 3.0 * pi * 0.125},
               {"Cone", pi * 0.25 / 3.0}};
  // The sphere, for example, may miss its 0.5236 by about 0.0157. Wound inside out it would come
  // to about -0.52, so the sign is checked too.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    // Tessellation loses a little volume; a flipped face or a hole loses far more.
    EXPECT_NEAR(SignedVolume(*BuiltinMesh(c.name)), c.volume, c.volume * 0.03);
  }
}

TEST(PrimitiveMeshes, FlatShapesFaceTheirDocumentedSide) {
  // Looks at the first triangle only, which is enough for a flat shape whose triangles all wind
  // alike.
  auto facing = [](const Mesh& m) {
    const auto& v = m.vertices();
    const auto& i = m.indices();
    return glm::normalize(
        glm::cross(v[i[1]].position - v[i[0]].position, v[i[2]].position - v[i[0]].position));
  };
  EXPECT_NEAR(facing(*BuiltinMesh("Plane")).y, 1.0f, 1e-5f);
  EXPECT_NEAR(facing(*BuiltinMesh("Quad")).z, -1.0f, 1e-5f);
}

TEST(Mesh, RefusesIndicesOutsideItsVertices) {
  // With one vertex, index 1 is out of range. The second list holds valid indices, but two of them
  // do not make a triangle.
  EXPECT_THROW(Mesh("bad", {MeshVertex{}}, {0, 0, 1}), std::invalid_argument);
  EXPECT_THROW(Mesh("bad", {MeshVertex{}}, {0, 0}), std::invalid_argument);
}

TEST(Mesh, ASkinNeedsAnEntryAVertexAndJointsItHas) {
  Mesh mesh("Tri", std::vector<MeshVertex>(3), {0, 1, 2});
  const std::uint32_t before = mesh.version();
  const MeshSkinVertex onJoint1{{1, 0, 0, 0}, {1, 0, 0, 0}};
  // First two entries for three vertices, then enough entries but a joint count of 1, which leaves
  // index 1 out of range. Neither refusal may leave the mesh skinned.
  EXPECT_THROW(mesh.SetSkin(std::vector<MeshSkinVertex>(2, onJoint1), 2), std::invalid_argument);
  EXPECT_THROW(mesh.SetSkin(std::vector<MeshSkinVertex>(3, onJoint1), 1), std::invalid_argument);
  EXPECT_FALSE(mesh.skinned());
  mesh.SetSkin(std::vector<MeshSkinVertex>(3, onJoint1), 2);
  EXPECT_TRUE(mesh.skinned());
  EXPECT_EQ(mesh.jointCount(), 2);
  EXPECT_NE(mesh.version(), before) << "a renderer uploads the joints again";
}

TEST(RoadStripMesh, StraightRoadHasItsWidthAndTilesAlongItsLength) {
  auto road =
      MakeRoadStripMesh({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, {.width = 3, .metresPerTile = 5});
  EXPECT_NEAR(road->bounds().extents.x, 1.5f, 1e-5f);
  EXPECT_NEAR(road->bounds().extents.z, 10.0f, 1e-5f);
  // Three path points give two vertices each; the two stretches between them take two triangles
  // each, so 2 * 2 * 3 = 12 indices.
  ASSERT_EQ(road->vertices().size(), 6u);
  EXPECT_EQ(road->indices().size(), 12u);
  EXPECT_FLOAT_EQ(road->vertices().back().uv.y, 4.0f);  // 20 m at 5 m a tile
  // Left of the path looking along it is -x in this left-handed world.
  EXPECT_LT(road->vertices()[0].position.x, road->vertices()[1].position.x);
  // Faces up: wound clockwise seen from above.
  const auto& v = road->vertices();
  const auto& i = road->indices();
  for (std::size_t t = 0; t < i.size(); t += 3)
    EXPECT_GT(
        glm::cross(v[i[t + 1]].position - v[i[t]].position, v[i[t + 2]].position - v[i[t]].position)
            .y,
        0.0f);
}

TEST(RoadStripMesh, KeepsItsWidthThroughATurnAndDropsRepeatedPoints) {
  auto road = MakeRoadStripMesh({{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {10, 0, 20}}, {.width = 2});
  ASSERT_EQ(road->vertices().size(), 6u) << "the repeated point is dropped";
  // Vertices k and k + 1 are the two edges of one path point, so the width is measured at the bend
  // as well as at the ends.
  for (std::size_t k = 0; k < road->vertices().size(); k += 2) {
    const glm::vec3 a = road->vertices()[k].position, b = road->vertices()[k + 1].position;
    EXPECT_NEAR(glm::distance(a, b), 2.0f, 1e-4f);
    for (float c : {a.x, a.y, a.z, b.x, b.y, b.z}) EXPECT_FALSE(std::isnan(c));
  }
}

TEST(RoadStripMesh, RefusesTooFewPointsAndEmptyWidths) {
  // Points this close together do not count as two, so no stretch is left to build a strip on.
  EXPECT_THROW(MakeRoadStripMesh({{0, 0, 0}, {0, 0, 0.0001f}}), std::invalid_argument);
  EXPECT_THROW(MakeRoadStripMesh({{0, 0, 0}, {0, 0, 5}}, {.width = 0}), std::invalid_argument);
  EXPECT_THROW(MakeRoadStripMesh({{0, 0, 0}, {0, 0, 5}}, {.width = 2, .metresPerTile = -1}),
               std::invalid_argument);
}

}  // namespace
}  // namespace Quorvel::Platform
