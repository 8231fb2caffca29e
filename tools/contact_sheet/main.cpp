// contact_sheet: tiles labelled shots into one PNG, the sheet `make shots` makes.
//
//     contact_sheet --list shots.txt --out contact_sheet.png [--title TEXT] [--columns N]
//
// The list has one shot a line, "<png file><TAB><label>", in the sheet's order.

#include <CLI/CLI.hpp>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>

#include "contact_sheet.h"

// Reads the options and the list, parses it, loads the font, and writes the finished sheet as a
// PNG. The output is written last, so a bad list, font or shot ends the run before the file is
// touched. Any exception becomes a message on stderr and exit code 1.
int main(int argc, char** argv) {
  using namespace Quorvel::Tools;
  CLI::App app{"Tiles labelled shots into one contact sheet PNG."};
  std::string list, out, title, font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  SheetStyle style;
  app.add_option("--list", list, "The shots: '<png file><TAB><label>' a line")->required();
  app.add_option("--out", out, "The sheet's PNG")->required();
  app.add_option("--title", title, "A line over the shots");
  app.add_option("--columns", style.columns, "Shots a row")->check(CLI::Range(1, 64));
  app.add_option("--tile-width", style.tileWidth, "Tile width in pixels")
      ->check(CLI::Range(8, 4096));
  app.add_option("--tile-height", style.tileHeight, "Tile height in pixels")
      ->check(CLI::Range(8, 4096));
  app.add_option("--font", font, "The TrueType font of the labels");
  // Returns from main by itself on a bad option or on --help, so nothing below runs then.
  CLI11_PARSE(app, argc, argv);
  try {
    std::ifstream in(list, std::ios::binary);
    if (!in) throw SheetError("contact sheet: cannot read the list '" + list + "'");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Relative shots are looked up beside the list, not in the working directory. For a bare
    // "shots.txt" the parent is empty, and the two are the same.
    const std::filesystem::path base = std::filesystem::path(list).parent_path();
    const std::vector<SheetEntry> entries = ParseSheetList(text, base, list);
    const LabelFont labels(font);
    WritePng(MakeSheet(entries, title, style, labels), out);
    std::cout << "contact sheet: " << entries.size() << " shots in " << out << "\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
