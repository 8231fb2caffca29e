#pragma once
// CanvasRenderer: turns the enabled canvases into the render system's canvas list each frame
// the renderer draws pixels (never in headless runs, which load no font either). Canvases are
// drawn in the order they were enabled, each in its own draw order (see canvas.h):
//   Image   its visible part (filled images show only their fill), the sprite texture or
//           plain white, tinted by its colour;
//   Text    signed-distance glyphs of the system font, drawn with the label's material (the
//           "Text" shader: "_OutlineWidth", "_OutlineColor", "_FaceColor");
//   Sprite  its texture part on its object's transform.
// Fully transparent graphics are skipped. Without a font (no font package installed) text is
// not drawn and one error says why.

#include <memory>
#include <optional>
#include <vector>

#include "platform/gui/text_layout.h"
#include "platform/kernel/engine.h"

namespace Quorvel::Platform {

class Material;
class SdfFont;
class UiDrawList;

class CanvasRenderer final : public EngineSystem {
 public:
  explicit CanvasRenderer(Engine& engine);
  ~CanvasRenderer() override;
  void Step(FramePhase phase) override;

  // Fills `list` from the enabled canvases (what Step does for the render system).
  void Build(UiDrawList& list);
  // The font of the labels, loaded on first use; nullptr when none can be found.
  SdfFont* font();

 private:
  class Visitor;

  Engine& engine_;
  std::unique_ptr<SdfFont> font_;
  bool fontFailed_ = false;
  std::shared_ptr<Material> defaultText_;
  TextLayouter layouter_;
  std::vector<PlacedGlyph> glyphs_;
};

}  // namespace Quorvel::Platform
