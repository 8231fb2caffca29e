/*
 * Keeps a material's properties in a list searched by name, and builds materials from JSON
 * documents. Setters go through Ensure, which adds a missing property, and typed getters through
 * RequireProperty, which throws; both refuse a property of another kind. Each setter raises
 * version_ once its value is stored. The loader uses those same setters, and is registered while
 * the program's statics are initialised.
 */
#include "platform/render/material.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/assets/asset_store.h"

namespace Quorvel::Platform {

namespace {

std::string_view KindName(MaterialPropertyKind kind) {
  switch (kind) {
    case MaterialPropertyKind::Color:
      return "colour";
    case MaterialPropertyKind::Float:
      return "float";
    case MaterialPropertyKind::Texture:
      return "texture";
  }
  // Reached only by a value outside the enum.
  return "?";
}

}  // namespace

void Material::SetShader(std::string shader) {
  shader_ = std::move(shader);
  ++version_;
}

// The values are copied but the textures are shared, since a property holds a pointer to its
// texture. The copy's own version starts at 0 whatever this one's is.
std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>(shader_);
  copy->properties_ = properties_;
  if (!assetPath().empty()) copy->SetAssetPath(assetPath() + " (Instance)");
  return copy;
}

void Material::BecomeCopyOf(const Material& source) {
  // Without this return, copying a named material onto itself would add the suffix to its own
  // name.
  if (&source == this) return;
  shader_ = source.shader_;
  properties_ = source.properties_;
  // The count goes on from this material's own number and does not take the source's, so a
  // renderer that remembers the last number it saw notices the change.
  ++version_;
  constexpr std::string_view kInstance = " (Instance)";
  const std::string& from = source.assetPath();
  const std::string& named = assetPath();
  if (from.empty()) {
    // An unnamed source leaves the copy unnamed, as Clone does; otherwise the name is compared by
    // length, start and end, so no string is built when it already fits. For a source "Road" the
    // suffix adds 11 characters to 4, so only a 15-character name can match.
    if (!named.empty()) SetAssetPath({});
  } else if (named.size() != from.size() + kInstance.size() || !named.starts_with(from) ||
             !named.ends_with(kInstance)) {
    SetAssetPath(from + std::string(kInstance));
  }
}

std::string Material::DisplayName() const {
  return assetPath().empty() ? std::string("(material made in code)") : assetPath();
}

// A linear search; names stay unique because Ensure adds one only when this returns -1.
int Material::FindProperty(std::string_view name) const {
  for (std::size_t i = 0; i < properties_.size(); ++i)
    if (properties_[i].name == name) return static_cast<int>(i);
  return -1;
}

int Material::RequireProperty(std::string_view name, MaterialPropertyKind kind) const {
  const int i = FindProperty(name);
  if (i < 0)
    throw std::out_of_range("material " + DisplayName() + " has no property '" + std::string(name) +
                            "'");
  if (properties_[i].kind != kind)
    throw std::out_of_range("material " + DisplayName() + ": property '" + std::string(name) +
                            "' is a " + std::string(KindName(properties_[i].kind)) + ", not a " +
                            std::string(KindName(kind)));
  return i;
}

// Finds or adds the property and returns its index. The kind is checked even for an existing one,
// so a setter throws before it writes anything. Adding may move the list's storage: indices stay
// good, but references to its elements do not.
int Material::Ensure(std::string_view name, MaterialPropertyKind kind) {
  if (FindProperty(name) < 0) {
    MaterialProperty p;
    p.name = std::string(name);
    p.kind = kind;
    properties_.push_back(std::move(p));
  }
  return RequireProperty(name, kind);
}

glm::vec4 Material::GetColor(std::string_view name) const {
  return properties_[RequireProperty(name, MaterialPropertyKind::Color)].value;
}

void Material::SetColor(std::string_view name, const glm::vec4& color) {
  properties_[Ensure(name, MaterialPropertyKind::Color)].value = color;
  ++version_;
}

float Material::GetFloat(std::string_view name) const {
  return properties_[RequireProperty(name, MaterialPropertyKind::Float)].value.x;
}

void Material::SetFloat(std::string_view name, float value) {
  properties_[Ensure(name, MaterialPropertyKind::Float)].value = glm::vec4(value, 0, 0, 0);
  ++version_;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  return properties_[RequireProperty(name, MaterialPropertyKind::Texture)].texture;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  properties_[Ensure(name, MaterialPropertyKind::Texture)].texture = std::move(texture);
  ++version_;
}

void Material::SetValueAt(int index, const glm::vec4& value) {
  // A negative index turns into a huge unsigned one, so at() throws for it as it does for one past
  // the end.
  MaterialProperty& p = properties_.at(static_cast<std::size_t>(index));
  // A float keeps only x, as SetFloat stores it: (0.3, 5, 5, 5) becomes (0.3, 0, 0, 0).
  p.value = p.kind == MaterialPropertyKind::Float ? glm::vec4(value.x, 0, 0, 0) : value;
  ++version_;
}

namespace {

using nlohmann::json;

// Only the shader is required. A malformed entry throws an AssetError with its path in the
// document, such as "/colors/_Color/2" for a blue that is not a number.
std::shared_ptr<Asset> LoadMaterial(const json& doc, const JsonAssetContext& ctx) {
  auto shader = doc.find("shader");
  if (shader == doc.end() || !shader->is_string())
    throw AssetError(ctx.file, "/shader", "expected the shader's name as a string");
  auto material = std::make_shared<Material>(shader->get<std::string>());

  // An absent section gives null and is skipped; one that is present but not an object is an
  // error.
  auto section = [&](const char* key) -> const json* {
    auto it = doc.find(key);
    if (it == doc.end()) return nullptr;
    if (!it->is_object())
      throw AssetError(ctx.file, std::string("/") + key, "expected an object of properties");
    return &*it;
  };
  if (const json* colors = section("colors")) {
    for (const auto& [name, value] : colors->items()) {
      const std::string path = "/colors/" + name;
      if (!value.is_array() || (value.size() != 3 && value.size() != 4))
        throw AssetError(ctx.file, path, "expected a colour as [r, g, b] or [r, g, b, a]");
      // Starting from ones gives a three-number colour full alpha: [0.2, 0.5, 1.0] becomes (0.2,
      // 0.5, 1.0, 1.0).
      glm::vec4 c(1.0f);
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number())
          throw AssetError(ctx.file, path + "/" + std::to_string(i), "expected a number");
        c[static_cast<int>(i)] = value[i].get<float>();
      }
      material->SetColor(name, c);
    }
  }
  if (const json* floats = section("floats")) {
    for (const auto& [name, value] : floats->items()) {
      if (!value.is_number()) throw AssetError(ctx.file, "/floats/" + name, "expected a number");
      material->SetFloat(name, value.get<float>());
    }
  }
  if (const json* textures = section("textures")) {
    for (const auto& [name, value] : textures->items()) {
      const std::string path = "/textures/" + name;
      if (!value.is_string()) throw AssetError(ctx.file, path, "expected a texture's asset path");
      std::shared_ptr<Texture> texture;
      // A failure inside the texture's own load is thrown again under this material's file and
      // key, so the message shows which entry asked for it.
      try {
        texture = ctx.store.Load<Texture>(value.get<std::string>());
      } catch (const AssetError& e) {
        throw AssetError(ctx.file, path, e.what());
      }
      if (!texture)
        throw AssetError(ctx.file, path, "no texture '" + value.get<std::string>() + "'");
      material->SetTexture(name, std::move(texture));
    }
  }
  return material;
}

// The constant exists for its initialiser, which runs the registration without anyone calling it.
const bool kMaterialKindRegistered = [] {
  JsonAssetKinds::Register("material", &LoadMaterial);
  return true;
}();

}  // namespace
}  // namespace Quorvel::Platform
