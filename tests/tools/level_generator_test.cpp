/*
 * Ties the level generator to the assets in the repository and to its own input checks.
 * GenerateAssets returns a map from relative path to bytes, which is compared with the asset
 * directory and with what WriteTo puts on disk. BuildLevel is then given copies of a working
 * layout, each spoiled in one way, and must refuse them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "generate.h"
#include "level_builder.h"
#include "level_layout.h"
#include "support/test_engine.h"

namespace Quorvel::Tools {
namespace {

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be opened reads as an empty string.
std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The committed levels are what the game loads; they must be exactly what the generator
// makes, so a hand edit or a stale file shows up here.
TEST(LevelGenerator, RegeneratingReproducesTheCommittedFiles) {
  const GeneratedAssets generated = GenerateAssets();
  const std::filesystem::path root = Testing::AssetsDir();
  for (const auto& [path, bytes] : generated.files()) {
    ASSERT_TRUE(std::filesystem::exists(root / path)) << path << " is not committed";
    // Comparing inside EXPECT_TRUE keeps whole file contents out of the failure message.
    EXPECT_TRUE(ReadBytes(root / path) == bytes)
        << path << " differs from what the generator writes";
  }
  // The reverse check: a level left in the directory after the generator stopped making it is
  // caught here, which the loop above cannot do.
  std::set<std::string> levels;
  for (const auto& entry : std::filesystem::directory_iterator(root / "Levels"))
    levels.insert("Levels/" + entry.path().filename().string());
  for (const std::string& level : levels)
    EXPECT_TRUE(generated.files().contains(level)) << level << " is not made by the generator";
  // Keeps the loop above from passing on an empty or nearly empty directory.
  EXPECT_GE(levels.size(), 5u);
}

TEST(LevelGenerator, WritesWhatItGenerates) {
  const GeneratedAssets generated = GenerateAssets();
  Testing::TempDir dir;
  generated.WriteTo(dir.path());
  for (const auto& [path, bytes] : generated.files())
    EXPECT_EQ(ReadBytes(dir.path() / path), bytes);
}

TEST(LevelGenerator, RefusesLayoutsThatCannotMakeASoundLevel) {
  const LevelLayout good = LevelTemplates().front();
  // Shows that the unspoiled layout builds, so a throw below comes from the spoiling.
  ASSERT_NO_THROW(BuildLevel(good));

  struct Case {
    const char* what;
    void (*spoil)(LevelLayout&);
  };
  // The first two cases index gates[0] and gates[1] unchecked, so the first template must have at
  // least two gates.
  const Case cases[] = {
      {"way-choosing gates not first", [](LevelLayout& s) { std::swap(s.gates[0], s.gates[1]); }},
      {"two way-choosing groups", [](LevelLayout& s) { s.gates[1].kind = GateKind::Choose; }},
      {"course ending across its axis", [](LevelLayout& s) { s.axis = FinishAxis::PlusX; }},
      {"pickup past the judge",
       [](LevelLayout& s) {
         s.pickups.push_back({500, 0, true});
       }},
      {"coins before the start",
       [](LevelLayout& s) {
         s.coins.push_back({0, 0, 3});
       }},
      // L1's runner starts 2.36 m along its path; a coin 0.64 m on is touched while it waits.
      {"a coin within reach of the start",
       [](LevelLayout& s) {
         s.coins.push_back({3, 0, 1});
       }},
      {"a course of one point", [](LevelLayout& s) { s.points.resize(1); }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one fault cannot hide behind another.
    LevelLayout layout = good;
    c.spoil(layout);
    EXPECT_THROW(BuildLevel(layout), std::invalid_argument) << c.what;
  }
}

}  // namespace
}  // namespace Quorvel::Tools
