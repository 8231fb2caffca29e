#pragma once
// The GLSL sources of the built-in shaders, by the name a material gives ("Standard",
// "Unlit", "Sky", "Road"), with the value each material property takes when a material does
// not set it.

#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace Quorvel::Platform {

struct ShaderDefault {
  std::string_view name;
  glm::vec4 value;  // a colour, or a float in x; textures default to plain white
};

struct ShaderSource {
  std::string_view name;
  std::string_view vertex;
  std::string_view fragment;
  std::vector<ShaderDefault> defaults;
  bool isSky = false;  // drawn as the background, not on meshes
};

const std::vector<ShaderSource>& BuiltinShaders();
// nullptr for an unknown name.
const ShaderSource* FindBuiltinShader(std::string_view name);

}  // namespace Quorvel::Platform
