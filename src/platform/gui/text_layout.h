#pragma once
// Lays a text label out in glyphs: lines broken at "\n" and wrapped at spaces to the box's
// width, aligned in the box by the label's alignment, coloured by the label's colour and, in
// rich text, by <color=#RRGGBB[AA]> / <color=name> ... </color> tags (<b> and <i> tags are
// dropped; other text in angle brackets stays as written). Positions are in the element's
// local units; the font is scaled to the label's font size (its line height from descent
// to ascent).
//
// The layouter keeps its buffers, so laying out labels every frame allocates nothing once
// they have grown.

#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "platform/gui/rect_transform.h"
#include "platform/gui/text.h"

namespace Quorvel::Platform {

class SdfFont;

struct PlacedGlyph {
  UiRect rect;             // local units
  glm::vec2 uvMin, uvMax;  // atlas coordinates of the rect's lower-left and upper-right
  glm::vec4 color{1.0f};
};

class TextLayouter {
 public:
  // Appends the glyphs of `text` to `out`.
  void Layout(SdfFont& font, std::string_view text, bool richText, float fontSize,
              TextAlignment alignment, const UiRect& box, const glm::vec4& color,
              std::vector<PlacedGlyph>& out);

 private:
  struct Char {
    char32_t code;
    glm::vec4 color;
  };
  struct Line {
    int begin, end;  // into chars_
    float width;
  };
  void Decode(std::string_view text, bool richText, const glm::vec4& color);
  float Advance(SdfFont& font, int index, float scale);

  std::vector<Char> chars_;
  std::vector<Line> lines_;
  std::vector<glm::vec4> colorStack_;
};

}  // namespace Quorvel::Platform
