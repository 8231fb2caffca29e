#pragma once
// What a frame draws besides meshes: the canvas (screen-space quads, back to front),
// particles (camera-facing quads) and the underwater look.
//
// The lists are refilled every frame by whoever gathers them (the canvas renderer, the render
// system) and keep their capacity, so a steady frame allocates nothing.

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace Quorvel::Platform {

class Material;
class Texture;

// A corner of a canvas quad: screen pixels (origin at the lower left), texture coordinates
// (v up: v = 0 at the picture's bottom row) and a colour.
struct UiVertex {
  glm::vec2 position{0.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 color{1.0f};
};

enum class UiDrawKind {
  Image,  // the texture (white when none) times the vertex colour
  Text,   // signed-distance glyphs of `texture`, shaded by `material` ("Text" shader)
};

// A run of quads drawn with one texture and one material, in draw order.
struct UiDraw {
  UiDrawKind kind = UiDrawKind::Image;
  std::shared_ptr<Texture> texture;
  const Material* material = nullptr;  // Text only; lives at least until the frame is drawn
  int firstVertex = 0;
  int vertexCount = 0;  // six per quad
};

class UiDrawList {
 public:
  void Clear() {
    vertices_.clear();
    draws_.clear();
  }
  // A quad from its four corners (lower left, upper left, upper right, lower right) and the
  // texture coordinates of the lower-left and upper-right corners. Joins the last draw when
  // texture, kind and material match.
  void AddQuad(UiDrawKind kind, const std::shared_ptr<Texture>& texture, const Material* material,
               const glm::vec2 (&corners)[4], glm::vec2 uvLowerLeft, glm::vec2 uvUpperRight,
               const glm::vec4& color);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<UiDraw>& draws() const { return draws_; }
  bool empty() const { return draws_.empty(); }

 private:
  std::vector<UiVertex> vertices_;
  std::vector<UiDraw> draws_;
};

// One live particle, as drawn. The back end reads position and size as one vec4.
struct ParticleQuad {
  glm::vec3 position{0.0f};  // world
  float size = 1.0f;         // world units across
  glm::vec4 color{1.0f};
};

// The full-screen underwater pass: the scene is tinted towards `tint` by `strength` and its
// picture sways in waves.
struct UnderwaterLook {
  glm::vec4 tint{0.1f, 0.45f, 0.6f, 1.0f};
  float strength = 0.55f;        // 0..1
  float waveAmplitude = 0.006f;  // in fractions of the screen
  float waveFrequency = 14.0f;
};

}  // namespace Quorvel::Platform

static_assert(sizeof(Quorvel::Platform::ParticleQuad) == 8 * sizeof(float),
              "ParticleQuad is read by the GPU as two vec4s");
