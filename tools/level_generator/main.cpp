// level_generator: writes the level templates, and the pictures and materials they use, into
// the asset folder (the source tree's by default). The files it writes are committed.

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "generate.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes the level templates and their textures into the asset folder"};
  std::string out = QUORVEL_SOURCE_ASSETS;
  app.add_option("--out", out, "asset folder to write into")->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  try {
    const Quorvel::Tools::GeneratedAssets assets = Quorvel::Tools::GenerateAssets();
    assets.WriteTo(out);
    std::cout << "wrote " << assets.files().size() << " files to " << out << "\n";
  } catch (const std::exception& e) {
    std::cerr << "level_generator: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
