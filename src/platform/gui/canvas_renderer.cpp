/*
 * Turns the canvases into a flat list of textured quads for the render system. Step calls Build
 * when pixels are drawn, and Build walks each active canvas with a Visitor that adds quads for
 * images, glyphs and sprites in the order it meets them. Element transforms already lead to screen
 * pixels, so no projection is applied. The font is loaded when a label first needs it and then
 * kept.
 */
#include "platform/gui/canvas_renderer.h"

#include "platform/gui/canvas_system.h"
#include "platform/gui/image.h"
#include "platform/gui/sprite.h"
#include "platform/gui/text.h"
#include "platform/kernel/system_registry.h"
#include "platform/log/log.h"
#include "platform/render/material.h"
#include "platform/render/render_system.h"
#include "platform/render/sdf_font.h"
#include "platform/scene/transform.h"

namespace Quorvel::Platform {

// In the render phase just before the render system (900) draws the list.
QUORVEL_ENGINE_SYSTEM(CanvasRenderer, 890, FramePhase::Render);

namespace {

// The order is lower left, upper left, upper right, lower right. AddQuad gets the uv only as min
// and max, so it depends on this order. Transforming all four corners keeps a rotated element
// rotated.
void Corners(const glm::mat4& toScreen, const UiRect& r, glm::vec2 (&out)[4]) {
  const glm::vec2 local[4] = {r.min, {r.min.x, r.max().y}, r.max(), {r.max().x, r.min.y}};
  for (int i = 0; i < 4; ++i) out[i] = glm::vec2(toScreen * glm::vec4(local[i], 0.0f, 1.0f));
}

}  // namespace

class CanvasRenderer::Visitor final : public CanvasDrawVisitor {
 public:
  Visitor(CanvasRenderer& owner, UiDrawList& list) : owner_(owner), list_(list) {}

  void VisitGraphic(Graphic& graphic, RectTransform& rect) override {
    // This skips the drawing only: Raycast does not look at colour, so a fully transparent image
    // can still take the pointer.
    if (graphic.color().a <= 0.0f) return;
    const glm::mat4& toScreen = rect.transform().localToWorldMatrix();
    glm::vec2 corners[4];
    if (auto* image = dynamic_cast<Image*>(&graphic)) {
      const Image::Visible part = image->VisiblePart();
      if (part.rect.size.x <= 0 || part.rect.size.y <= 0) return;
      Corners(toScreen, part.rect, corners);
      list_.AddQuad(UiDrawKind::Image, image->sprite(), nullptr, corners, part.uv.min,
                    part.uv.max(), graphic.color());
    } else if (auto* text = dynamic_cast<Text*>(&graphic)) {
      SdfFont* font = owner_.font();
      if (!font || text->text().empty()) return;
      const Material* material =
          text->sharedMaterial() ? text->sharedMaterial().get() : owner_.defaultText_.get();
      // All labels share this buffer, so a label's quads must be added before the next Layout.
      // Clearing keeps the capacity already reserved.
      owner_.glyphs_.clear();
      owner_.layouter_.Layout(*font, text->text(), text->richText(), text->fontSize(),
                              text->alignment(), rect.rect(), text->color(), owner_.glyphs_);
      for (const PlacedGlyph& g : owner_.glyphs_) {
        Corners(toScreen, g.rect, corners);
        list_.AddQuad(UiDrawKind::Text, font->atlas(), material, corners, g.uvMin, g.uvMax,
                      g.color);
      }
    }
  }

  void VisitSprite(Sprite& sprite) override {
    if (sprite.color().a <= 0.0f || !sprite.texture()) return;
    const UiRect local = sprite.localRect();
    if (local.size.x <= 0 || local.size.y <= 0) return;
    glm::vec2 corners[4];
    Corners(sprite.transform().localToWorldMatrix(), local, corners);
    const UiRect uv = sprite.uvRect();
    list_.AddQuad(UiDrawKind::Image, sprite.texture(), nullptr, corners, uv.min, uv.max(),
                  sprite.color());
  }

 private:
  CanvasRenderer& owner_;
  UiDrawList& list_;
};

CanvasRenderer::CanvasRenderer(Engine& engine)
    : engine_(engine), defaultText_(std::make_shared<Material>("Text")) {
  // Labels without a material of their own share this one, so a value set here shows on all of
  // them.
  defaultText_->SetFloat(Text::kOutlineWidth, 0.0f);
  glyphs_.reserve(256);
}

CanvasRenderer::~CanvasRenderer() = default;

SdfFont* CanvasRenderer::font() {
  // A failure is remembered, so the font search and its error message come once instead of every
  // frame, while images are still drawn.
  if (font_ || fontFailed_) return font_.get();
  try {
    font_ = std::make_unique<SdfFont>(FindSystemFont());
    Log::Info("text: font " + font_->file().string());
  } catch (const std::exception& e) {
    fontFailed_ = true;
    Log::Error(std::string(e.what()) + "; text labels are not drawn");
  }
  return font_.get();
}

void CanvasRenderer::Build(UiDrawList& list) {
  // Cleared before the CanvasSystem check, so that without one the last frame's quads do not stay.
  list.Clear();
  const CanvasSystem* canvases = engine_.Find<CanvasSystem>();
  if (!canvases) return;
  Visitor visitor(*this, list);
  for (const Ref<Canvas>& canvas : canvases->canvases())
    if (const Canvas* c = canvas.get(); c && c->isActiveAndEnabled()) c->VisitInDrawOrder(visitor);
}

void CanvasRenderer::Step(FramePhase) {
  RenderSystem* renderer = engine_.Find<RenderSystem>();
  if (!renderer || !renderer->drawsPixels()) return;
  Build(renderer->ui());
}

}  // namespace Quorvel::Platform
