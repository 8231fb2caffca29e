/*
 * Generates the primitive shapes as vertex and index lists and hands them out by name. Each Make
 * function fills a Builder with quads, discs or a surface of revolution, and Finish() turns the
 * triangles to agree with their normals before it builds the mesh, so shape code need not care
 * about corner order. BuiltinMesh() makes a shape on the first request for its name and returns
 * that same mesh afterwards.
 */
#include "platform/render/primitive_meshes.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

namespace Quorvel::Platform {
namespace {

constexpr float kPi = glm::pi<float>();

struct Builder {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;

  std::uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    vertices.push_back({p, glm::normalize(n), uv});
    return static_cast<std::uint32_t>(vertices.size() - 1);
  }
  void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.insert(indices.end(), {a, b, c});
  }
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  // Orientation must come before the moves, which leave the builder's lists spent: one Builder
  // makes one mesh.
  std::shared_ptr<Mesh> Finish(std::string name) {
    OrientTriangles(vertices, indices);
    return std::make_shared<Mesh>(std::move(name), std::move(vertices), std::move(indices));
  }

  // A ring-by-ring surface of revolution about y: `profile(t)` gives (radius, y) and the
  // profile normal (radial, y) for t in 0..1 from bottom to top.
  template <class Profile>
  void Revolve(int segments, int rows, Profile profile) {
    const std::uint32_t base = static_cast<std::uint32_t>(vertices.size());
    for (int r = 0; r <= rows; ++r) {
      const float t = static_cast<float>(r) / static_cast<float>(rows);
      auto [radius, y, nr, ny] = profile(t);
      // The last column lands back on the first but with u = 1 instead of 0; shared vertices would
      // run the texture backwards across the last segment. So 24 segments take 25 vertices a ring.
      for (int s = 0; s <= segments; ++s) {
        const float u = static_cast<float>(s) / static_cast<float>(segments);
        const float a = u * 2.0f * kPi;
        const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
        Add(glm::vec3(dir.x * radius, y, dir.z * radius), glm::vec3(dir.x * nr, ny, dir.z * nr),
            {u, t});
      }
    }
    const std::uint32_t stride = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rows; ++r)
      for (int s = 0; s < segments; ++s) {
        const std::uint32_t a =
            base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(s);
        const std::uint32_t b = a + stride;
        // Skip the triangles that collapse at a pole.
        if (vertices[a].position != vertices[a + 1].position) Tri(a, a + 1, b + 1);
        // The test is exact equality, so a triangle is dropped only when neighbouring points
        // coincide exactly, as at the cone's apex, where the radius is zero.
        if (vertices[b].position != vertices[b + 1].position) Tri(a, b + 1, b);
      }
  }

  // The rim gets vertices of its own rather than those of Revolve(), so the flat normal meets the
  // side in a hard edge.
  void Disc(int segments, float radius, float y, float ny) {
    const std::uint32_t centre = Add({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    std::uint32_t previous = 0;
    for (int s = 0; s <= segments; ++s) {
      const float a = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * kPi;
      const std::uint32_t v = Add({std::cos(a) * radius, y, std::sin(a) * radius}, {0, ny, 0},
                                  {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
      if (s > 0) Tri(centre, previous, v);
      previous = v;
    }
  }
};

}  // namespace

void OrientTriangles(const std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices) {
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const MeshVertex& a = vertices[indices[i]];
    const MeshVertex& b = vertices[indices[i + 1]];
    const MeshVertex& c = vertices[indices[i + 2]];
    // The face vector is compared with the sum of the three normals, so a smooth surface is judged
    // by its average direction. Example: a = (0, 0, 0), b = (1, 0, 0), c = (0, 0, 1) gives (0, -1,
    // 0), which opposes +y normals, so b and c swap.
    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f)
      std::swap(indices[i + 1], indices[i + 2]);
  }
}

std::shared_ptr<Mesh> MakeCubeMesh() {
  Builder b;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      // For axis 0 and sign 1, n is (1, 0, 0), u is half a unit along y and v half a unit along z,
      // so the corners are (0.5, +-0.5, +-0.5). Each face has its own four vertices, 24 in all, to
      // keep the normals flat.
      glm::vec3 n(0.0f), u(0.0f), v(0.0f);
      n[axis] = sign;
      u[(axis + 1) % 3] = 0.5f;
      v[(axis + 2) % 3] = 0.5f;
      const glm::vec3 c = n * 0.5f;
      // The order in which the Add() calls run is unspecified, but each returns its own corner's
      // index, so the quad comes out the same.
      b.Quad(b.Add(c - u - v, n, {0, 0}), b.Add(c + u - v, n, {1, 0}), b.Add(c + u + v, n, {1, 1}),
             b.Add(c - u + v, n, {0, 1}));
    }
  return b.Finish("Cube");
}

std::shared_ptr<Mesh> MakeSphereMesh(int segments, int rings) {
  Builder b;
  b.Revolve(segments, rings, [](float t) {
    const float phi = (t - 0.5f) * kPi;  // -pi/2 .. pi/2
    return std::tuple(0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
  });
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> MakeCylinderMesh(int segments) {
  Builder b;
  b.Revolve(segments, 1, [](float t) { return std::tuple(0.5f, -1.0f + 2.0f * t, 1.0f, 0.0f); });
  b.Disc(segments, 0.5f, 1.0f, 1.0f);
  b.Disc(segments, 0.5f, -1.0f, -1.0f);
  return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> MakeCapsuleMesh(int segments, int rings) {
  Builder b;
  // Bottom hemisphere, the straight middle, top hemisphere, as one profile.
  b.Revolve(segments, 2 * rings + 1, [rings](float t) {
    // With 8 rings there are 17 rows: row 8 ends the bottom hemisphere at y = -0.5 and row 9
    // starts the top one at y = 0.5.
    const float rows = static_cast<float>(2 * rings + 1);
    const float row = t * rows;
    const float hemi = static_cast<float>(rings);
    if (row <= hemi) {
      const float phi = (row / hemi - 1.0f) * 0.5f * kPi;  // -pi/2 .. 0
      return std::tuple(0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::cos(phi),
                        std::sin(phi));
    }
    if (row >= hemi + 1.0f) {
      const float phi = (row - hemi - 1.0f) / hemi * 0.5f * kPi;  // 0 .. pi/2
      return std::tuple(0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::cos(phi),
                        std::sin(phi));
    }
    // This formula meets both hemispheres at the seams, so a row that rounding pushes slightly
    // past 8 or short of 9 still lands in place.
    return std::tuple(0.5f, -0.5f + (row - hemi), 1.0f, 0.0f);
  });
  return b.Finish("Capsule");
}

std::shared_ptr<Mesh> MakePlaneMesh() {
  Builder b;
  const glm::vec3 n(0, 1, 0);
  b.Quad(b.Add({-5, 0, -5}, n, {0, 0}), b.Add({5, 0, -5}, n, {1, 0}), b.Add({5, 0, 5}, n, {1, 1}),
         b.Add({-5, 0, 5}, n, {0, 1}));
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> MakeQuadMesh() {
  Builder b;
  const glm::vec3 n(0, 0, -1);
  b.Quad(b.Add({-0.5f, -0.5f, 0}, n, {0, 0}), b.Add({0.5f, -0.5f, 0}, n, {1, 0}),
         b.Add({0.5f, 0.5f, 0}, n, {1, 1}), b.Add({-0.5f, 0.5f, 0}, n, {0, 1}));
  return b.Finish("Quad");
}

std::shared_ptr<Mesh> MakeConeMesh(int segments) {
  Builder b;
  // The side's normal leans up by the slope: radius 0.5 over height 1.
  const float nr = 1.0f / std::sqrt(1.25f), ny = 0.5f / std::sqrt(1.25f);
  // The normal is (1, 0.5) scaled to unit length, about (0.894, 0.447), at right angles to the
  // slope (-0.5, 1).
  b.Revolve(segments, 1,
            [nr, ny](float t) { return std::tuple(0.5f * (1.0f - t), -0.5f + t, nr, ny); });
  b.Disc(segments, 0.5f, -0.5f, -1.0f);
  return b.Finish("Cone");
}

const std::vector<std::string_view>& BuiltinMeshNames() {
  static const std::vector<std::string_view> names = {"Cube",  "Sphere", "Cylinder", "Capsule",
                                                      "Plane", "Quad",   "Cone"};
  return names;
}

std::shared_ptr<Mesh> BuiltinMesh(std::string_view name) {
  static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  std::shared_ptr<Mesh> mesh;
  if (name == "Cube")
    mesh = MakeCubeMesh();
  else if (name == "Sphere")
    mesh = MakeSphereMesh();
  else if (name == "Cylinder")
    mesh = MakeCylinderMesh();
  else if (name == "Capsule")
    mesh = MakeCapsuleMesh();
  else if (name == "Plane")
    mesh = MakePlaneMesh();
  else if (name == "Quad")
    mesh = MakeQuadMesh();
  else if (name == "Cone")
    mesh = MakeConeMesh();
  else
    throw std::invalid_argument(
        "built-in mesh '" + std::string(name) +
        "' does not exist (Cube, Sphere, Cylinder, Capsule, Plane, Quad, Cone)");
  // Reached only for a known name, so a bad one throws at every call and leaves no entry.
  made.emplace(std::string(name), mesh);
  return mesh;
}

}  // namespace Quorvel::Platform
