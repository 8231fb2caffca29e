/*
 * Builds the quads of one line of world text and rebuilds them only when something they depend on
 * has changed. The setters and field loading clear built_, and the next Build lays the line out
 * again. OwnMesh finds the label font through the running engine's canvas, puts the font's atlas
 * in the shared material and hands over to Build.
 */
#include "platform/gui/text_mesh.h"

#include <algorithm>
#include <vector>

#include "platform/gui/canvas_renderer.h"
#include "platform/kernel/engine.h"
#include "platform/render/primitive_meshes.h"
#include "platform/render/sdf_font.h"

namespace Quorvel::Platform {

namespace {
constexpr std::string_view kAtlas = "_MainTex";
}  // namespace

void TextMesh::SetText(std::string text) {
  // Setting the same text again keeps the mesh, so a caller may do so every frame without a
  // rebuild.
  if (text == text_) return;
  text_ = std::move(text);
  built_ = false;
}

void TextMesh::SetSize(float size) {
  size_ = size;
  built_ = false;
}

void TextMesh::SetMaxWidth(float width) {
  maxWidth_ = width;
  built_ = false;
}

void TextMesh::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("text", text_);
  v("size", size_);
  v("maxWidth", maxWidth_);
}

void TextMesh::OnFieldsLoaded() {
  Renderer::OnFieldsLoaded();
  // Loading writes the members directly, past the setters that would clear the flag.
  built_ = false;
}

const Mesh* TextMesh::OwnMesh() {
  Engine* engine = Engine::CurrentOrNull();
  CanvasRenderer* canvas = engine ? engine->Find<CanvasRenderer>() : nullptr;
  SdfFont* font = canvas ? canvas->font() : nullptr;
  if (!font) return nullptr;
  // Every text shares the one atlas, so its shared material may take it.
  if (const auto& material = sharedMaterial();
      material && (!material->HasProperty(kAtlas) || material->GetTexture(kAtlas) != font->atlas()))
    material->SetTexture(kAtlas, font->atlas());
  return &Build(*font);
}

const Mesh& TextMesh::Build(SdfFont& font) {
  // The Mesh object is made once and refilled on later builds, so the returned reference stays the
  // same one.
  if (!mesh_) mesh_ = std::make_shared<Mesh>();
  if (built_) return *mesh_;
  built_ = true;
  // The labels are short ASCII texts; a byte outside it shows the font's missing-glyph box.
  // First the glyphs' boxes in the font's bake pixels, then scaled and centred on what they
  // cover (their outline room included, so a fitted line keeps its outline inside too).
  struct Placed {
    glm::vec2 lo, hi, uvMin, uvMax;
  };
  std::vector<Placed> placed;
  placed.reserve(text_.size());
  float pen = 0, left = 0, right = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    const auto c = static_cast<unsigned char>(text_[i]);
    const SdfGlyph& g = font.Glyph(c);
    if (g.size.x > 0 && g.size.y > 0) {
      const glm::vec2 lo = glm::vec2(pen, 0) + g.offset;
      placed.push_back({lo, lo + g.size, g.uvMin, g.uvMax});
      // The first visible glyph replaces the starting 0; otherwise a line whose first glyph begins
      // right of the pen would be centred wrongly.
      left = placed.size() == 1 ? lo.x : std::min(left, lo.x);
      right = std::max(right, lo.x + g.size.x);
    }
    pen += g.advance;
    if (i + 1 < text_.size()) pen += font.Kerning(c, static_cast<unsigned char>(text_[i + 1]));
  }
  const float line = font.ascent() - font.descent();
  float scale = line > 0 ? size_ / line : 0;
  // Width is limited by shrinking the whole line, height included. With size 2 and a font line of
  // 40 the scale is 0.05; 100 pixels of glyphs would be 5 wide, so a maxWidth of 4 lowers it to
  // 0.04.
  if (maxWidth_ > 0 && right > left && (right - left) * scale > maxWidth_)
    scale = maxWidth_ / (right - left);
  // The vertical centre comes from the font's metrics, not the glyphs, so changing letters does
  // not move the line up or down.
  const glm::vec2 centre((left + right) * 0.5f, (font.ascent() + font.descent()) * 0.5f);

  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  vertices.reserve(placed.size() * 4);
  indices.reserve(placed.size() * 6);
  const glm::vec3 facing(0, 0, -1);
  for (const Placed& p : placed) {
    const glm::vec2 lo = (p.lo - centre) * scale, hi = (p.hi - centre) * scale;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({{lo.x, lo.y, 0}, facing, {p.uvMin.x, p.uvMin.y}});
    vertices.push_back({{hi.x, lo.y, 0}, facing, {p.uvMax.x, p.uvMin.y}});
    vertices.push_back({{hi.x, hi.y, 0}, facing, {p.uvMax.x, p.uvMax.y}});
    vertices.push_back({{lo.x, hi.y, 0}, facing, {p.uvMin.x, p.uvMax.y}});
    // Two triangles share the corners 0 and 2 of each quad.
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
  }
  // Must come before Set, which takes both vectors away.
  OrientTriangles(vertices, indices);
  mesh_->Set(std::move(vertices), std::move(indices));
  return *mesh_;
}

}  // namespace Quorvel::Platform
