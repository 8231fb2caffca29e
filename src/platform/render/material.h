#pragma once
// A material: the name of a shader and the values of its named properties (colours, floats,
// textures), e.g. "_Color", "_RimColor", "_ChangeOffset", "_MainTex".
//
// Materials are shared: every renderer that holds the same Material sees each change at once
// (the sky and road looks rely on it). A renderer that needs a private look asks for its own
// copy (see MeshRenderer::material()).
//
// Asset file ("kind": "material"):
//     { "kind": "material", "shader": "Sky",
//       "colors":   { "_SkyColor": [0.2, 0.5, 1.0, 1.0] },
//       "floats":   { "_EquatorHeight": 0.3 },
//       "textures": { "_MainTex": "Textures/Road" } }
// Colours are [r, g, b] or [r, g, b, a] in 0..1; textures are asset paths.
//
// Properties keep their index for the material's life (they are only ever added), so a tween
// or a renderer can resolve a name once and then go by index.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/assets/texture.h"

namespace Quorvel::Platform {

enum class MaterialPropertyKind { Color, Float, Texture };

struct MaterialProperty {
  std::string name;
  MaterialPropertyKind kind = MaterialPropertyKind::Float;
  glm::vec4 value{0.0f};  // a colour, or a float in x
  std::shared_ptr<Texture> texture;
};

class Material final : public Asset {
 public:
  // The colour property most shaders tint with; color() and SetColor(c) use it.
  static constexpr std::string_view kMainColor = "_Color";

  explicit Material(std::string shader = "Standard") : shader_(std::move(shader)) {}

  const std::string& shader() const { return shader_; }
  void SetShader(std::string shader);

  // A new material with the same shader and property values ("<path> (Instance)" names it).
  std::shared_ptr<Material> Clone() const;
  // Makes this material what Clone() of `source` would be, in place: with room enough (this
  // was cloned from a material of the same properties) nothing is allocated.
  void BecomeCopyOf(const Material& source);

  // Typed access by name. Reading a property the material lacks, or one of another kind,
  // throws std::out_of_range naming the material and the property. Setting one it lacks adds
  // it; setting one of another kind throws.
  bool HasProperty(std::string_view name) const { return FindProperty(name) >= 0; }
  glm::vec4 GetColor(std::string_view name) const;
  void SetColor(std::string_view name, const glm::vec4& color);
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);

  glm::vec4 color() const { return GetColor(kMainColor); }
  void SetColor(const glm::vec4& color) { SetColor(kMainColor, color); }

  // By index, for tweens and renderers.
  const std::vector<MaterialProperty>& properties() const { return properties_; }
  // -1 when absent.
  int FindProperty(std::string_view name) const;
  // The index of a property of `kind`, checked; throws like the typed getters.
  int RequireProperty(std::string_view name, MaterialPropertyKind kind) const;
  // Writes a colour or float value (float in x) at an index from FindProperty/RequireProperty.
  void SetValueAt(int index, const glm::vec4& value);
  const glm::vec4& ValueAt(int index) const { return properties_.at(index).value; }

  // Bumped on every change, so a renderer knows to upload the values again.
  std::uint32_t version() const { return version_; }

  // For messages: the asset path, or "(material made in code)".
  std::string DisplayName() const;

 private:
  int Ensure(std::string_view name, MaterialPropertyKind kind);

  std::string shader_;
  std::vector<MaterialProperty> properties_;
  std::uint32_t version_ = 0;
};

}  // namespace Quorvel::Platform
