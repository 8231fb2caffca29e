#pragma once
// TextMesh: a line of text standing in the world (a board's multiplier, a gate's value), drawn
// from the signed-distance glyphs of the labels' font, so it stays crisp however near or far
// it is seen. Its material is normally "Sign" (face "_Color", "_OutlineColor" of
// "_OutlineWidth"); the renderer puts the font's atlas in its "_MainTex".
//
// The line lies in the object's x-y plane, centred on its origin, reading along +x with its
// glyphs' tops towards +y, and faces -z as a Quad does: seen from the -z side it reads the
// right way round. "size" is the line's height (descent to ascent) in the object's units, and
// a line wider than "maxWidth" (when above 0) is made smaller to fit.
//
// The mesh is made when a frame first draws it, never in headless runs, which load no font.
// Fields: those of a renderer, "text", "size", "maxWidth".

#include <memory>
#include <string>

#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace Quorvel::Platform {

class SdfFont;

class TextMesh final : public Renderer {
  QUORVEL_COMPONENT(TextMesh)

 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text);
  float size() const { return size_; }
  void SetSize(float size);
  float maxWidth() const { return maxWidth_; }
  void SetMaxWidth(float width);

  bool makesOwnMesh() const override { return true; }
  // The line's mesh on the running engine's label font; nullptr without a font.
  const Mesh* OwnMesh() override;
  // The line laid out on `font` (the glyph quads as described above).
  const Mesh& Build(SdfFont& font);

  void Fields(FieldVisitor& v) override;

 protected:
  void OnFieldsLoaded() override;

 private:
  std::string text_;
  float size_ = 1.0f;
  float maxWidth_ = 0.0f;
  std::shared_ptr<Mesh> mesh_;
  bool built_ = false;
};

}  // namespace Quorvel::Platform
