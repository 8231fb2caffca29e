#pragma once
// The GLSL sources of the built-in shaders, by the name a material gives ("Standard",
// "Unlit", "Sky", "Road", "Body", "Water", "Text", "Sign"), with the value each material property
// takes when a material does not set it; and the back end's own passes ("UiImage",
// "Particle", "Underwater", "ShadowDepth", "StandardShadowed"), which no material names.

#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace Quorvel::Platform {

struct ShaderDefault {
  std::string_view name;
  glm::vec4 value;  // a colour, or a float in x; textures default to plain white
};

// What a shader draws, and so which vertex layout it reads.
enum class ShaderKind {
  Mesh,      // mesh renderers: per-vertex position, normal, uv; per-instance model matrix
  Sky,       // the background: a full-screen triangle at the far plane
  Canvas,    // canvas quads: screen-pixel position, uv, colour
  Particle,  // camera-facing quads: per-instance centre and size, colour
  Post,      // full-screen passes over the drawn scene
};

struct ShaderSource {
  std::string_view name;
  std::string_view vertex;
  std::string_view fragment;
  std::vector<ShaderDefault> defaults;
  ShaderKind kind = ShaderKind::Mesh;
  bool isSky() const { return kind == ShaderKind::Sky; }
  // Whether a material may name it (the back end's own passes may not).
  bool forMaterials = true;
  // Whether meshes drawn with it throw the sun's shadow (the ground they fall on does not).
  bool castsShadows = true;
  // The back end's own twin that also receives the sun's shadow, drawn for meshes of few
  // vertices (blocks, boards, planes) while shadows are on; empty: none.
  std::string_view shadowedTwin = {};
  // Drawn blended after the opaque scene, whatever the material's colour says (soft edges).
  bool blended = false;
};

const std::vector<ShaderSource>& BuiltinShaders();
// A shader a material may name; nullptr for an unknown name.
const ShaderSource* FindBuiltinShader(std::string_view name);
// Any built-in shader, the back end's own passes included; throws std::logic_error for an
// unknown name.
const ShaderSource& BackEndShader(std::string_view name);

// Skinned meshes read their joints and weights at locations 7 and 8 and move by at most this
// many joint matrices (uniform "uJoints", whose size the shader text takes from here).
constexpr int kMaxSkinJoints = 32;
// The skinned twin of a shader's vertex text (the mesh vertex shader's, the shadow depth
// pass's); empty for one that has none, whose meshes are drawn in their rest pose.
std::string_view SkinnedVertexShader(std::string_view vertex);

}  // namespace Quorvel::Platform
