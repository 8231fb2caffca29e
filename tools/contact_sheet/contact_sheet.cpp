/*
 * Builds a contact sheet in memory as RGBA pixels, four bytes each with rows from the top, and
 * holds the list parser and PNG reading and writing around it. MakeSheet drives the work:
 * LayoutSheet turns the style and shot count into rectangles, then each shot is read, pasted into
 * its tile and given a label band with text. Drawing goes straight into the sheet, so a background
 * has to be filled before the text that blends over it. Input that cannot be used is reported by
 * throwing SheetError.
 */
#include "contact_sheet.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace Quorvel::Tools {
namespace {

// Colours are packed as 0xRRGGBB, the order in which Fill and LabelFont::Draw unpack them; there
// is no alpha byte.
constexpr std::uint32_t kBackground = 0x1d2330;
constexpr std::uint32_t kLabelBand = 0x2c3445;
constexpr std::uint32_t kLabelInk = 0xf2f4f8;
constexpr std::uint32_t kTitleInk = 0xffd25a;

// Clips the rectangle to the image, so one that hangs over an edge is cut and one with no area
// paints nothing. The right and bottom edges are exclusive, which lets adjoining rectangles share
// a coordinate without overlapping.
void Fill(Rgba& image, const SheetRect& r, std::uint32_t color) {
  for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, image.height); ++y)
    for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, image.width); ++x) {
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
      p[0] = (color >> 16) & 0xff;
      p[1] = (color >> 8) & 0xff;
      p[2] = color & 0xff;
      p[3] = 0xff;
    }
}

// The codepoints of UTF-8 text; a broken sequence reads as '?'.
std::vector<int> Codepoints(std::string_view text) {
  std::vector<int> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The leading bits tell how many continuation bytes follow, and -1 marks a byte that cannot
    // start a sequence.
    const int extra = c < 0x80         ? 0
                      : (c >> 5) == 6  ? 1
                      : (c >> 4) == 14 ? 2
                      : (c >> 3) == 30 ? 3
                                       : -1;
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
      out.push_back('?');
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte, and each continuation byte adds six more.
    // For C3 A9, extra is 1, the mask is 0x1f, and 3 << 6 | 0x29 gives 0xE9.
    int cp = extra == 0 ? c : c & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Pastes `shot` scaled to fit `box`, centred, keeping its shape.
void Paste(Rgba& sheet, const Rgba& shot, const SheetRect& box) {
  // The smaller ratio wins, so neither side outgrows the box. A 1920x1080 shot in a 270x480 tile
  // gets min(0.1406, 0.444), becomes 270x152 and starts 164 pixels below the tile's top.
  const double scale = std::min(static_cast<double>(box.width) / shot.width,
                                static_cast<double>(box.height) / shot.height);
  // At least one pixel is kept, since a very long, thin shot could otherwise round to an empty
  // side.
  const int w = std::max(1, static_cast<int>(std::lround(shot.width * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(shot.height * scale)));
  std::vector<std::uint8_t> scaled(static_cast<std::size_t>(w) * h * 4);
  stbir_resize_uint8(shot.pixels.data(), shot.width, shot.height, 0, scaled.data(), w, h, 0, 4);
  const int x0 = box.x + (box.width - w) / 2;
  const int y0 = box.y + (box.height - h) / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Nothing is clipped here, so the box must lie inside the sheet, as the tiles from
      // LayoutSheet do. The shot's alpha is dropped and its colour copied unblended, which keeps
      // the sheet opaque.
      const std::uint8_t* s = &scaled[(static_cast<std::size_t>(y) * w + x) * 4];
      std::uint8_t* d =
          &sheet.pixels[(static_cast<std::size_t>(y0 + y) * sheet.width + x0 + x) * 4];
      std::copy(s, s + 3, d);
      d[3] = 0xff;
    }
}

// The carriage return is in the set so that lists with CRLF line ends parse the same. The result
// is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

SheetLayout LayoutSheet(int tiles, const SheetStyle& style) {
  if (tiles < 1 || style.columns < 1 || style.tileWidth < 1 || style.tileHeight < 1 ||
      style.labelHeight < 0 || style.gap < 0 || style.titleHeight < 0)
    throw SheetError("contact sheet: nothing to lay out (no shots, or a size below one pixel)");
  SheetLayout layout;
  // Fewer shots than columns narrow the sheet instead of leaving empty cells on the right.
  layout.columns = std::min(tiles, style.columns);
  // Rounds up, so a partly filled last row counts: 8 shots in 6 columns give (8 + 5) / 6 = 2 rows.
  layout.rows = (tiles + layout.columns - 1) / layout.columns;
  const int cellHeight = style.tileHeight + style.labelHeight;
  // One gap leads and one follows each tile; with the default style, 6 columns take 12 + 6 * 282 =
  // 1704 pixels.
  layout.width = style.gap + layout.columns * (style.tileWidth + style.gap);
  // Without a title both its band and the gap above it vanish, so the first row starts one gap
  // from the top.
  const int top = style.titleHeight > 0 ? style.gap + style.titleHeight : 0;
  layout.title = {style.gap, style.titleHeight > 0 ? style.gap : 0, layout.width - 2 * style.gap,
                  style.titleHeight};
  layout.height = top + style.gap + layout.rows * (cellHeight + style.gap);
  for (int i = 0; i < tiles; ++i) {
    const int x = style.gap + (i % layout.columns) * (style.tileWidth + style.gap);
    // With the default style, shot 6 opens the second row: 56 + 12 + 526 = 594, where 526 is a
    // tile, its label and a gap.
    const int y = top + style.gap + (i / layout.columns) * (cellHeight + style.gap);
    layout.shots.push_back({x, y, style.tileWidth, style.tileHeight});
    layout.labels.push_back({x, y + style.tileHeight, style.tileWidth, style.labelHeight});
  }
  return layout;
}

std::vector<SheetEntry> ParseSheetList(std::string_view text, const std::filesystem::path& base,
                                       std::string_view source) {
  std::vector<SheetEntry> entries;
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before the skip below, so an error names the line number an editor shows.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const auto tab = line.find('\t');
    // Splits at the first tab, so later tabs stay in the label. The line is already trimmed, so
    // one with nothing after its tab has lost the tab too and fails like one without a label.
    const std::string_view label = tab == std::string_view::npos ? "" : Trim(line.substr(tab + 1));
    if (label.empty())
      throw SheetError(std::string(source) + ":" + std::to_string(number) +
                       ": expected '<png file><TAB><label>'");
    std::filesystem::path shot(std::string(Trim(line.substr(0, tab))));
    entries.push_back({shot.is_absolute() ? shot : base / shot, std::string(label)});
  }
  if (entries.empty()) throw SheetError(std::string(source) + ": no shots listed");
  return entries;
}

// Defined here so that the header needs no stb_truetype types.
struct LabelFont::Face {
  stbtt_fontinfo info{};
};

LabelFont::LabelFont(const std::filesystem::path& file) : face_(std::make_unique<Face>()) {
  // A file that cannot be opened leaves bytes_ empty, which the offset of -1 turns into the same
  // error as a bad font.
  std::ifstream in(file, std::ios::binary);
  bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const int offset = bytes_.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes_.data(), 0);
  // The font info keeps pointing into bytes_, so the buffer must stay unchanged for as long as the
  // face is used.
  if (offset < 0 || !stbtt_InitFont(&face_->info, bytes_.data(), offset))
    throw SheetError("contact sheet: cannot read the font '" + file.string() + "'");
}

// Defaulted here, where Face is complete, because unique_ptr needs the full type to delete it.
LabelFont::~LabelFont() = default;

void LabelFont::Draw(Rgba& image, const SheetRect& box, std::string_view text,
                     std::uint32_t color) const {
  const std::vector<int> cps = Codepoints(text);
  float px = box.height * 0.62f;
  // Sums advances and kerning in unscaled font units and scales once, so the width grows in
  // proportion to the scale.
  auto widthAt = [&](float scale) {
    int advance = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
      int a = 0, lsb = 0;
      stbtt_GetCodepointHMetrics(&face_->info, cps[i], &a, &lsb);
      advance += a;
      if (i + 1 < cps.size())
        advance += stbtt_GetCodepointKernAdvance(&face_->info, cps[i], cps[i + 1]);
    }
    return advance * scale;
  };
  float scale = stbtt_ScaleForPixelHeight(&face_->info, px);
  // Leaves 4 pixels free on either side. Text 524 wide in a 270 box has 262 of room, so one
  // halving of the size is enough.
  const float room = box.width - 8.0f;
  if (const float w = widthAt(scale); w > room) {
    px *= room / w;
    scale = stbtt_ScaleForPixelHeight(&face_->info, px);
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face_->info, &ascent, &descent, &gap);
  // Descent is negative below the baseline, so ascent - descent is the full line height. That
  // height is centred in the box, and the baseline lies one ascent below its top.
  const float baseline = box.y + (box.height - (ascent - descent) * scale) / 2 + ascent * scale;
  float pen = box.x + (box.width - widthAt(scale)) / 2;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* glyph =
        stbtt_GetCodepointBitmap(&face_->info, scale, scale, cps[i], &w, &h, &xoff, &yoff);
    // Only the glyph's position is rounded; the pen keeps its fraction, so rounding errors do not
    // add up along the text.
    const int gx = static_cast<int>(std::lround(pen)) + xoff;
    const int gy = static_cast<int>(std::lround(baseline)) + yoff;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sx = gx + x, sy = gy + y;
        if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) continue;
        // The glyph bitmap holds coverage: 255 gives the pure ink colour, 0 leaves the pixel as it
        // was, and values between mix the two for smooth edges.
        const int a = glyph[y * w + x];
        std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(sy) * image.width + sx) * 4];
        const int rgb[3] = {static_cast<int>((color >> 16) & 0xff),
                            static_cast<int>((color >> 8) & 0xff), static_cast<int>(color & 0xff)};
        for (int c = 0; c < 3; ++c)
          p[c] = static_cast<std::uint8_t>((rgb[c] * a + p[c] * (255 - a)) / 255);
      }
    stbtt_FreeBitmap(glyph, nullptr);
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&face_->info, cps[i], &advance, &lsb);
    pen += advance * scale;
    if (i + 1 < cps.size())
      pen += stbtt_GetCodepointKernAdvance(&face_->info, cps[i], cps[i + 1]) * scale;
  }
}

Rgba ReadPng(const std::filesystem::path& file) {
  int w = 0, h = 0, channels = 0;
  // The unique_ptr hands the pixels back to stb even if the copy below throws. Asking for 4
  // channels makes stb expand every file to RGBA, whatever `channels` reports.
  std::unique_ptr<stbi_uc, void (*)(void*)> data(
      stbi_load(file.string().c_str(), &w, &h, &channels, 4), &stbi_image_free);
  if (!data) throw SheetError("cannot read '" + file.string() + "': " + stbi_failure_reason());
  Rgba image{w, h, {}};
  image.pixels.assign(data.get(), data.get() + static_cast<std::size_t>(w) * h * 4);
  return image;
}

void WritePng(const Rgba& image, const std::filesystem::path& file) {
  if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.pixels.data(),
                      image.width * 4))
    throw SheetError("cannot write '" + file.string() + "'");
}

Rgba MakeSheet(const std::vector<SheetEntry>& entries, const std::string& title,
               const SheetStyle& style, const LabelFont& font) {
  // Works on a copy because an empty title must also remove its band from the layout, whatever
  // height the caller's style sets.
  SheetStyle used = style;
  if (title.empty()) used.titleHeight = 0;
  const SheetLayout layout = LayoutSheet(static_cast<int>(entries.size()), used);
  Rgba sheet{layout.width, layout.height, {}};
  sheet.pixels.resize(static_cast<std::size_t>(sheet.width) * sheet.height * 4);
  // Also sets alpha to 255 everywhere, since the resized buffer starts as transparent zeroes.
  Fill(sheet, {0, 0, sheet.width, sheet.height}, kBackground);
  if (!title.empty()) font.Draw(sheet, layout.title, title, kTitleInk);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Shots are loaded one at a time, so only one is held in memory besides the sheet.
    Rgba shot;
    try {
      shot = ReadPng(entries[i].shot);
    } catch (const SheetError& e) {
      throw SheetError("contact sheet: the shot '" + entries[i].label + "': " + e.what());
    }
    Paste(sheet, shot, layout.shots[i]);
    Fill(sheet, layout.labels[i], kLabelBand);
    font.Draw(sheet, layout.labels[i], entries[i].label, kLabelInk);
  }
  return sheet;
}

}  // namespace Quorvel::Tools
