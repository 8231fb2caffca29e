/*
 * Checks the contact sheet from its geometry up to its finished pixels. LayoutSheet is tested
 * first as plain arithmetic on rectangles. The drawing test then calls it with the style given to
 * MakeSheet, to find where in the sheet to look for shots and labels. ParseSheetList supplies that
 * test's entries from tab-separated text, and bad input to the parser or to MakeSheet must end in
 * SheetError.
 */
#include "contact_sheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_engine.h"

namespace Quorvel::Tools {
namespace {

using ::testing::HasSubstr;

// An absolute system path, so the tests that build a LabelFont depend on this font being installed
// there.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

Rgba Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Rgba image{w, h, {}};
  for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, 255});
  return image;
}

// Rows are stored one after another at 4 bytes a pixel: in an image 54 wide, (2, 1) starts at byte
// (54 + 2) * 4 = 224. There is no bounds check, so x and y must lie inside the image.
const std::uint8_t* At(const Rgba& image, int x, int y) {
  return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

// Pixels of `box` that are not the colour of its first pixel: ink drawn over a plain band.
int Ink(const Rgba& image, const SheetRect& box) {
  // The top left pixel stands for the background, so no ink may touch that corner or the count
  // would turn round. Alpha is not compared.
  const std::uint8_t* plain = At(image, box.x, box.y);
  int count = 0;
  for (int y = box.y; y < box.y + box.height; ++y)
    for (int x = box.x; x < box.x + box.width; ++x)
      if (!std::equal(plain, plain + 3, At(image, x, y))) ++count;
  return count;
}

TEST(ContactSheet, LaysTilesOutInRowsWithinTheSheetWithoutOverlap) {
  const SheetStyle style{.columns = 4,
                         .tileWidth = 30,
                         .tileHeight = 50,
                         .labelHeight = 10,
                         .gap = 3,
                         .titleHeight = 12};
  // Part of a row, a full row, one tile over, and a third row holding a single tile.
  for (const int tiles : {1, 3, 4, 5, 9}) {
    const SheetLayout layout = LayoutSheet(tiles, style);
    EXPECT_EQ(layout.columns, std::min(tiles, 4)) << tiles;
    EXPECT_EQ(layout.rows, (tiles + 3) / 4) << tiles;
    EXPECT_EQ(layout.width, 3 + layout.columns * 33) << tiles;
    // Gap, title and gap take 18, then a row takes tile 50, label 10 and gap 3: five tiles make
    // two rows and 18 + 126 = 144.
    EXPECT_EQ(layout.height, 3 + 12 + 3 + layout.rows * 63) << tiles;
    ASSERT_EQ(layout.shots.size(), static_cast<std::size_t>(tiles));
    // Shots come first, then labels, then the title, so the index in a failure message tells which
    // kind of rectangle is wrong.
    std::vector<SheetRect> all = layout.shots;
    all.insert(all.end(), layout.labels.begin(), layout.labels.end());
    all.push_back(layout.title);
    for (std::size_t i = 0; i < all.size(); ++i) {
      const SheetRect& a = all[i];
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= layout.width &&
                  a.y + a.height <= layout.height)
          << tiles << " tiles, rect " << i;
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        const SheetRect& b = all[j];
        // The comparisons are strict, so rectangles that share an edge pass; a label starts
        // exactly where its tile ends.
        EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                     b.y < a.y + a.height)
            << tiles << " tiles: rects " << i << " and " << j << " overlap";
      }
    }
    // Left to right, then the next row; each label right under its tile.
    for (int i = 0; i < tiles; ++i) {
      // i - i % 4 is the first tile of the row: tile 6 is compared with tile 4.
      EXPECT_EQ(layout.shots[i].y, layout.shots[i - i % 4].y) << i;
      if (i % 4) {
        EXPECT_GT(layout.shots[i].x, layout.shots[i - 1].x) << i;
      }
      if (i >= 4) {
        EXPECT_GT(layout.shots[i].y, layout.shots[i - 4].y) << i;
      }
      EXPECT_EQ(layout.labels[i].y, layout.shots[i].y + 50) << i;
      EXPECT_EQ(layout.labels[i].x, layout.shots[i].x) << i;
    }
  }
  EXPECT_THROW(LayoutSheet(0, style), SheetError);
}

TEST(ContactSheet, EachShotIsFittedIntoItsTileAndLabelled) {
  Testing::TempDir dir;
  // 54 x 96 is exactly twice the 27 x 48 tile, so this shot leaves no bands.
  const Rgba red = Solid(54, 96, 220, 20, 20);      // the game's shape, scaled down
  const Rgba green = Solid(200, 100, 20, 200, 20);  // a wide one, fitted by its width
  WritePng(red, dir.path() / "red.png");
  WritePng(green, dir.path() / "green.png");
  // The comment and the blank line yield no entry, and file names are resolved against the given
  // directory.
  const std::vector<SheetEntry> entries =
      ParseSheetList("# shots\nred.png\tRed: stage +1\n\ngreen.png\tGreen\n", dir.path(), "list");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].shot, dir.path() / "red.png");
  EXPECT_EQ(entries[0].label, "Red: stage +1");
  const SheetStyle style{.columns = 2,
                         .tileWidth = 27,
                         .tileHeight = 48,
                         .labelHeight = 16,
                         .gap = 4,
                         .titleHeight = 0};
  const LabelFont font(kFont);
  const Rgba sheet = MakeSheet(entries, "", style, font);
  const SheetLayout layout = LayoutSheet(2, style);
  // The sizes must agree before pixels are read at positions taken from the layout.
  ASSERT_EQ(sheet.width, layout.width);
  ASSERT_EQ(sheet.height, layout.height);
  const SheetRect& r = layout.shots[0];
  EXPECT_EQ(At(sheet, r.x + 1, r.y + 1)[0], 220);  // the red shot fills its tile
  EXPECT_EQ(At(sheet, r.x + r.width - 2, r.y + r.height - 2)[0], 220);
  const SheetRect& g = layout.shots[1];
  EXPECT_EQ(At(sheet, g.x + g.width / 2, g.y + g.height / 2)[1], 200);  // centred
  // 200 x 100 fitted to a width of 27 is about 13 high, which leaves some 17 rows of band on
  // either side in a tile of 48.
  EXPECT_NE(At(sheet, g.x + g.width / 2, g.y + 1)[1], 200);             // bands above and below
  for (const SheetRect& label : layout.labels) EXPECT_GT(Ink(sheet, label), 20);
  EXPECT_EQ(Ink(sheet, {0, 0, sheet.width, style.gap}), 0);  // the gap stays plain
}

TEST(ContactSheet, AShotThatCannotBeReadIsAnErrorNamingIt) {
  Testing::TempDir dir;
  const LabelFont font(kFont);
  // Caught by hand because the message is examined too: it has to name both the label and the
  // file.
  try {
    MakeSheet({{dir.path() / "missing.png", "Swim: landing"}}, "title", {}, font);
    FAIL() << "made a sheet without the shot";
  } catch (const SheetError& e) {
    EXPECT_THAT(e.what(), HasSubstr("the shot 'Swim: landing'"));
    EXPECT_THAT(e.what(), HasSubstr("missing.png"));
  }
  EXPECT_THROW(ParseSheetList("a.png\n", dir.path(), "list"), SheetError);  // no label
  // A list that holds nothing but comments is an error, not an empty sheet.
  EXPECT_THROW(ParseSheetList("# none\n", dir.path(), "list"), SheetError);
}

}  // namespace
}  // namespace Quorvel::Tools
