/*
 * Opens a TrueType font and bakes its glyphs on demand into one shared atlas texture. Glyph()
 * looks in the cache first and calls Bake() for a miss, which fills the atlas from the top in
 * rows, left to right. Nothing is ever evicted, so a baked glyph keeps its place for the font's
 * lifetime. A separate search picks a font file from a folder.
 */
#include "platform/render/sdf_font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/assets/texture.h"
#include "platform/log/log.h"

namespace Quorvel::Platform {
namespace fs = std::filesystem;

// Defined here so that the header needs no stb_truetype include.
struct SdfFont::Info {
  stbtt_fontinfo font{};
};

SdfFont::SdfFont(const fs::path& file) : file_(file), info_(std::make_unique<Info>()) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("font '" + file.string() + "': cannot be read");
  // stb_truetype keeps a pointer into these bytes rather than a copy, so data_ must stay unchanged
  // as long as info_ is used.
  data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const int offset = data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&info_->font, data_.data(), offset))
    throw std::runtime_error("font '" + file.string() + "': not a TrueType font");
  // Font units to bake pixels: an ascent of 1900 and a descent of -500 span 2400 units, so the
  // scale is 48 / 2400 = 0.02 and ascent_ becomes 38.
  scale_ = stbtt_ScaleForPixelHeight(&info_->font, kBakeHeight);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * scale_;
  descent_ = static_cast<float>(descent) * scale_;
  lineGap_ = static_cast<float>(gap) * scale_;
  // The distance alone (white, in alpha). Glyphs are baked when text first needs them: a
  // screen shows a few dozen characters, and each costs about a millisecond to bake.
  atlas_ = std::make_shared<Texture>(
      kAtlasSize, kAtlasSize,
      std::vector<std::uint8_t>(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0),
      TextureFormat::Alpha8);
  atlas_->SetAssetPath("(glyph atlas of " + file.filename().string() + ")");
}

// Defaulted here, where Info is a complete type, as the unique_ptr needs to delete it.
SdfFont::~SdfFont() = default;

// Blank results are cached too, so a space or a glyph that found no room is not baked again. The
// reference stays valid as more glyphs are added, since an unordered_map does not move its
// elements when it rehashes.
const SdfGlyph& SdfFont::Glyph(char32_t codepoint) {
  if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second;
  return glyphs_.emplace(codepoint, Bake(codepoint)).first->second;
}

SdfGlyph SdfFont::Bake(char32_t codepoint) {
  SdfGlyph glyph;
  const int index = stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codepoint));
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info_->font, index, &advance, &bearing);
  glyph.advance = static_cast<float>(advance) * scale_;
  int width = 0, height = 0, xoff = 0, yoff = 0;
  // 128 on the edge, falling by 128 / kSpread per pixel outside.
  unsigned char* sdf =
      stbtt_GetGlyphSDF(&info_->font, scale_, index, kSpread, 128,
                        128.0f / static_cast<float>(kSpread), &width, &height, &xoff, &yoff);
  // The advance is already set, so a space still moves the pen.
  if (!sdf) return glyph;  // blank
  // Starts a new row below the tallest glyph of this one. At shelfX_ 1000 a glyph 30 wide would
  // need 1031 of the 1024 columns, so it wraps to column 1. The extra 1 leaves an empty texel
  // between neighbours.
  if (shelfX_ + width + 1 > kAtlasSize) {
    shelfX_ = 1;
    shelfY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + height + 1 > kAtlasSize) {
    stbtt_FreeSDF(sdf, nullptr);
    if (!warnedFull_) {
      warnedFull_ = true;
      Log::Warning("font '" + file_.string() + "': the glyph atlas is full; further new " +
                   "characters are drawn blank");
    }
    return glyph;
  }
  std::vector<std::uint8_t>& pixels = atlas_->EditPixels();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(shelfY_ + y) * kAtlasSize + shelfX_ + x] = sdf[y * width + x];
  stbtt_FreeSDF(sdf, nullptr);
  glyph.size = {static_cast<float>(width), static_cast<float>(height)};
  // stb gives the top-left corner with y down; keep the lower-left with y up.
  glyph.offset = {static_cast<float>(xoff), -static_cast<float>(yoff + height)};
  // The atlas's rows run from the top, its texture coordinates from the bottom.
  const float texel = 1.0f / static_cast<float>(kAtlasSize);
  // A glyph 40 high at shelfY_ 1 covers v from 983 / 1024 to 1023 / 1024.
  glyph.uvMin = glm::vec2(shelfX_, kAtlasSize - shelfY_ - height) * texel;
  glyph.uvMax = glm::vec2(shelfX_ + width, kAtlasSize - shelfY_) * texel;
  shelfX_ += width + 1;
  shelfHeight_ = std::max(shelfHeight_, height);
  return glyph;
}

// In bake pixels, like the advance it adjusts; it reads the font alone and bakes nothing.
float SdfFont::Kerning(char32_t left, char32_t right) const {
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(left),
                                                          static_cast<int>(right))) *
         scale_;
}

// The preferred names are tried directly, which avoids walking the whole tree when one is there.
fs::path FindSystemFont(const fs::path& root) {
  for (const char* name : {"truetype/dejavu/DejaVuSans-Bold.ttf", "truetype/dejavu/DejaVuSans.ttf"})
    if (std::error_code ec; fs::is_regular_file(root / name, ec)) return root / name;
  std::error_code ec;
  fs::path found;
  if (fs::is_directory(root, ec))
    for (auto it = fs::recursive_directory_iterator(
             root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::string ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      // Directory order is unspecified, so the smallest path wins and the choice stays the same
      // from run to run.
      if (ext == ".ttf" && it->is_regular_file(ec) && (found.empty() || it->path() < found))
        found = it->path();
    }
  if (found.empty())
    throw std::runtime_error("text: no TrueType font under '" + root.string() +
                             "'; install a font package (fonts-dejavu-core)");
  return found;
}

}  // namespace Quorvel::Platform
