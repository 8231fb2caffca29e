/*
 * Turns a label's text into placed glyph quads in three passes over buffers the layouter keeps.
 * Decode fills chars_ with code points and their colours, with the recognised tags already taken
 * out, so the later passes index characters and not bytes. Layout then cuts chars_ into lines_,
 * index ranges with measured widths, and last walks those lines to place the glyphs. Both of these
 * passes move the pen by Advance, which needs chars_ complete because it looks one character
 * ahead.
 */
#include "platform/gui/text_layout.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/render/sdf_font.h"

namespace Quorvel::Platform {
namespace {

// One code point from UTF-8; a broken sequence gives U+FFFD and skips one byte.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  int length = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
  // A stray continuation byte, or a sequence cut off by the end of the text, uses up one byte, so
  // the caller's loop still moves on.
  if (length == 0 || i + static_cast<std::size_t>(length) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The shift keeps just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four. E2 82 AC gives 2, then 130, then 0x20AC.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + static_cast<std::size_t>(k));
    // Only the lead is skipped, so a character that starts at this byte is still decoded.
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3F);
  }
  i += static_cast<std::size_t>(length);
  return code;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::optional<glm::vec4> ParseTagColor(std::string_view value) {
  // Quotes are optional and are stripped at each end separately.
  if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value = value.substr(1);
  if (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
  if (!value.empty() && value.front() == '#') {
    value.remove_prefix(1);
    if (value.size() != 6 && value.size() != 8) return std::nullopt;
    // Six digits leave alpha at 1. "#FF8000" gives 255/255, 128/255 and 0.
    glm::vec4 c(1.0f);
    for (std::size_t k = 0; k < value.size() / 2; ++k) {
      const int hi = Hex(value[2 * k]), lo = Hex(value[2 * k + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c[static_cast<int>(k)] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return c;
  }
  struct Named {
    std::string_view name;
    glm::vec4 color;
  };
  static const Named kNamed[] = {{"red", {1, 0, 0, 1}},
                                 {"green", {0, 0.5f, 0, 1}},
                                 {"blue", {0, 0, 1, 1}},
                                 {"yellow", {1, 1, 0, 1}},
                                 {"white", {1, 1, 1, 1}},
                                 {"black", {0, 0, 0, 1}},
                                 {"cyan", {0, 1, 1, 1}},
                                 {"magenta", {1, 0, 1, 1}},
                                 {"grey", {0.5f, 0.5f, 0.5f, 1}},
                                 {"gray", {0.5f, 0.5f, 0.5f, 1}},
                                 {"orange", {1, 0.65f, 0, 1}},
                                 {"purple", {0.5f, 0, 0.5f, 1}},
                                 {"brown", {0.65f, 0.16f, 0.16f, 1}},
                                 {"lime", {0, 1, 0, 1}}};
  // Names match exactly, in lower case.
  for (const Named& n : kNamed)
    if (n.name == value) return n.color;
  return std::nullopt;
}

}  // namespace

void TextLayouter::Decode(std::string_view text, bool richText, const glm::vec4& color) {
  chars_.clear();
  colorStack_.clear();
  // The label's own colour is the bottom entry and is never popped, so back() below has a colour
  // to give even after surplus closing tags.
  colorStack_.push_back(color);
  for (std::size_t i = 0; i < text.size();) {
    if (richText && text[i] == '<') {
      const std::size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        bool known = true;
        // A tag's alpha is multiplied by the label's, not by that of an enclosing tag, so fading
        // the label fades its coloured parts too.
        if (tag.starts_with("color=")) {
          if (auto c = ParseTagColor(tag.substr(6)))
            colorStack_.push_back({c->r, c->g, c->b, c->a * color.a});
          else
            known = false;
        } else if (tag == "/color") {
          if (colorStack_.size() > 1) colorStack_.pop_back();
        } else if (!(tag == "b" || tag == "/b" || tag == "i" || tag == "/i")) {
          known = false;
        }
        // For an unknown tag i still stands on the "<", which is then decoded as ordinary text.
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    const char32_t code = NextCodePoint(text, i);
    // Dropping "\r" makes "\r\n" a single line break.
    if (code == '\r') continue;
    chars_.push_back({code, colorStack_.back()});
  }
}

float TextLayouter::Advance(SdfFont& font, int index, float scale) {
  const Char& c = chars_[static_cast<std::size_t>(index)];
  float advance = font.Glyph(c.code).advance;
  // Kerning belongs to the pair, so it is added to the advance of the pair's first character.
  if (index + 1 < static_cast<int>(chars_.size()))
    advance += font.Kerning(c.code, chars_[static_cast<std::size_t>(index) + 1].code);
  return advance * scale;
}

void TextLayouter::Layout(SdfFont& font, std::string_view text, bool richText, float fontSize,
                          TextAlignment alignment, const UiRect& box, const glm::vec4& color,
                          std::vector<PlacedGlyph>& out) {
  if (text.empty() || fontSize <= 0) return;
  Decode(text, richText, color);
  const float scale = fontSize / SdfFont::kBakeHeight;
  const float maxWidth = box.size.x;

  // Lines: hard breaks at "\n", soft ones at the last space that keeps the line in the box.
  lines_.clear();
  const int count = static_cast<int>(chars_.size());
  int begin = 0;
  // begin may equal count, so a text ending in "\n" gets an empty last line, which counts in the
  // block's height.
  while (begin <= count) {
    float width = 0, widthAtSpace = 0;
    int lastSpace = -1, end = begin;
    for (; end < count && chars_[static_cast<std::size_t>(end)].code != '\n'; ++end) {
      const float advance = Advance(font, end, scale);
      if (chars_[static_cast<std::size_t>(end)].code == ' ') {
        lastSpace = end;
        widthAtSpace = width;
      }
      // Breaking needs a space after the line's first character, so a single word wider than the
      // box runs over it, and each wrapped line holds something. With a width of 100 and advances
      // of 20, "abc defg" overflows at "e" and breaks at the space, giving a line of width 60.
      if (width + advance > maxWidth && lastSpace > begin) break;
      width += advance;
    }
    if (end < count && chars_[static_cast<std::size_t>(end)].code != '\n') {
      // The space belongs to neither line, and the width was taken before it, so it does not shift
      // centred or right-aligned text.
      lines_.push_back({begin, lastSpace, widthAtSpace});
      begin = lastSpace + 1;
      // A space that ended the text was the break, so no empty line follows it.
      if (begin >= count) break;
    } else {
      lines_.push_back({begin, end, width});
      begin = end + 1;
    }
  }

  const float lineHeight = font.lineHeight() * scale;
  const float total = lineHeight * static_cast<float>(lines_.size());
  // The enum counts row by row: MiddleRight is 5, hence column 2 and row 1.
  const int column = static_cast<int>(alignment) % 3;  // left, centre, right
  const int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
  const float top = row == 0   ? box.max().y
                    : row == 1 ? box.center().y + total * 0.5f
                               : box.min.y + total;
  // y grows upwards, so the first baseline lies one ascent below the top of the block and later
  // ones go down from it.
  float baseline = top - font.ascent() * scale;
  for (const Line& line : lines_) {
    float x = column == 0   ? box.min.x
              : column == 1 ? box.center().x - line.width * 0.5f
                            : box.max().x - line.width;
    for (int i = line.begin; i < line.end; ++i) {
      const Char& c = chars_[static_cast<std::size_t>(i)];
      const SdfGlyph& g = font.Glyph(c.code);
      if (g.size.x > 0)
        out.push_back({{glm::vec2(x, baseline) + g.offset * scale, g.size * scale},
                       g.uvMin,
                       g.uvMax,
                       c.color});
      // The same Advance that measured the line, kerning included, so the drawn line ends where
      // its width says. Glyphs without a width, skipped above, still move the pen.
      x += Advance(font, i, scale);
    }
    baseline -= lineHeight;
  }
}

}  // namespace Quorvel::Platform
