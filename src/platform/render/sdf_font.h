#pragma once
// A TrueType font baked into signed-distance glyphs on one atlas texture, glyph by glyph as
// text first needs them (stb_truetype). The atlas (Alpha8) keeps the distance in its alpha:
// 0.5 (128) on the outline of the glyph, rising inside, falling outside, reaching 0 at
// kSpread pixels out. A text shader can therefore draw the face, a soft edge and an outline
// of any width up to kSpread from one sample.
//
// Metrics are in bake pixels (kBakeHeight is the height from descent to ascent); scale them by
// size / kBakeHeight for a font size.
//
// The font file comes from the system's font packages (fonts-dejavu-core); FindSystemFont
// looks it up at run time.

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Quorvel::Platform {

class Texture;

struct SdfGlyph {
  glm::vec2 offset{0.0f};  // the bitmap's lower-left corner from the pen, y up
  glm::vec2 size{0.0f};    // bitmap size; zero for a blank glyph (a space)
  glm::vec2 uvMin{0.0f};   // in the atlas (v up): the bitmap's lower-left corner
  glm::vec2 uvMax{0.0f};   // and its upper-right one
  float advance = 0;
};

class SdfFont {
 public:
  static constexpr float kBakeHeight = 48.0f;
  static constexpr int kSpread = 8;
  static constexpr int kAtlasSize = 1024;

  // Reads the font file. Throws std::runtime_error naming the file when it cannot be read or
  // holds no usable font.
  explicit SdfFont(const std::filesystem::path& file);
  ~SdfFont();
  SdfFont(const SdfFont&) = delete;
  SdfFont& operator=(const SdfFont&) = delete;

  const std::filesystem::path& file() const { return file_; }
  // The glyph of a code point, baked on first use; a code point the font lacks gives its
  // missing-glyph box. When the atlas is full, new glyphs come out blank (warned once).
  const SdfGlyph& Glyph(char32_t codepoint);
  float Kerning(char32_t left, char32_t right) const;
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative: below the baseline
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }

  // The atlas; its version rises whenever a glyph is added, so the glyphs a frame first needs
  // go up in one upload.
  const std::shared_ptr<Texture>& atlas() const { return atlas_; }
  std::size_t glyphCount() const { return glyphs_.size(); }

 private:
  struct Info;
  SdfGlyph Bake(char32_t codepoint);

  std::filesystem::path file_;
  std::vector<unsigned char> data_;
  std::unique_ptr<Info> info_;
  float scale_ = 1;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::unordered_map<char32_t, SdfGlyph> glyphs_;
  std::shared_ptr<Texture> atlas_;  // glyphs are baked straight into its pixels
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
  bool warnedFull_ = false;
};

// The font for text labels: the first of DejaVu Sans Bold, DejaVu Sans, or any TrueType file
// under `root` (the system's font folder). Throws std::runtime_error saying which package to
// install when there is none.
std::filesystem::path FindSystemFont(const std::filesystem::path& root = "/usr/share/fonts");

}  // namespace Quorvel::Platform
