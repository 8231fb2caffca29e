#pragma once
// The contact sheet: shots tiled in rows, each with its label under it, and a title on top.
// Shots of any size are scaled to fit their tile, keeping their shape.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel::Tools {

class SheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows from the top
};

struct SheetRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};

struct SheetStyle {
  int columns = 6;
  int tileWidth = 270;
  int tileHeight = 480;
  int labelHeight = 34;
  int gap = 12;          // between tiles and around the sheet
  int titleHeight = 44;  // 0: no title
};

// Where everything of a sheet of `tiles` shots lies.
struct SheetLayout {
  int width = 0, height = 0, columns = 0, rows = 0;
  SheetRect title;
  std::vector<SheetRect> shots;   // the tile a shot is fitted into
  std::vector<SheetRect> labels;  // under its tile
};
SheetLayout LayoutSheet(int tiles, const SheetStyle& style);

struct SheetEntry {
  std::filesystem::path shot;
  std::string label;
};

// Reads the sheet's list: one shot a line, "<png file><TAB><label>"; blank lines and lines
// starting with '#' are skipped, and relative files are taken from `base`.
std::vector<SheetEntry> ParseSheetList(std::string_view text, const std::filesystem::path& base,
                                       std::string_view source);

// Draws text in a TrueType font.
class LabelFont {
 public:
  explicit LabelFont(const std::filesystem::path& file);
  ~LabelFont();
  LabelFont(const LabelFont&) = delete;
  LabelFont& operator=(const LabelFont&) = delete;
  // Draws `text` centred in `box`, shrunk to fit its width, in `color` (RGB).
  void Draw(Rgba& image, const SheetRect& box, std::string_view text, std::uint32_t color) const;

 private:
  struct Face;
  std::vector<unsigned char> bytes_;
  std::unique_ptr<Face> face_;
};

// Makes the sheet. A shot that cannot be read is a SheetError naming its label and file.
Rgba MakeSheet(const std::vector<SheetEntry>& entries, const std::string& title,
               const SheetStyle& style, const LabelFont& font);

Rgba ReadPng(const std::filesystem::path& file);
void WritePng(const Rgba& image, const std::filesystem::path& file);

}  // namespace Quorvel::Tools
