#include "textures.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace Quorvel::Tools {
namespace {

// A 5 x 7 pixel font for the few characters the labels need; '#' is ink.
struct Glyph {
  char c;
  std::array<std::string_view, 7> rows;
};
constexpr std::array<Glyph, 12> kFont = {{
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
}};

const Glyph& GlyphOf(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return g;
  return kFont[10];
}

using Rgba = glm::u8vec4;

struct Picture {
  int width, height;
  std::vector<std::uint8_t> rgba;
  Picture(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  void Set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
  }
};

// A rounded badge of `fill` with `text` centred on it in `ink`, outlined in `edge`.
Picture Badge(std::string_view text, Rgba fill, Rgba ink, Rgba edge, int size = 64) {
  Picture pic(size, size);
  const float r = size * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = std::max(std::abs(x + 0.5f - r) - r * 0.6f, 0.0f);
      const float dy = std::max(std::abs(y + 0.5f - r) - r * 0.6f, 0.0f);
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d < r * 0.3f) pic.Set(x, y, d > r * 0.22f ? edge : fill);
    }
  const int cell = std::max(1, (size * 3 / 4) / (static_cast<int>(text.size()) * 6));
  const int w = static_cast<int>(text.size()) * 6 * cell - cell;
  const int x0 = (size - w) / 2, y0 = (size - 7 * cell) / 2;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = GlyphOf(text[i]);
    for (int gy = 0; gy < 7; ++gy)
      for (int gx = 0; gx < 5; ++gx) {
        if (g.rows[gy][gx] != '#') continue;
        for (int py = 0; py < cell; ++py)
          for (int px = 0; px < cell; ++px)
            pic.Set(x0 + (static_cast<int>(i) * 6 + gx) * cell + px, y0 + gy * cell + py, ink);
      }
  }
  return pic;
}

Json Colour(glm::vec4 c) { return Json::array({Round(c.r), Round(c.g), Round(c.b), Round(c.a)}); }

Json UnlitMaterial(const std::string& texture) {
  Json m;
  m["kind"] = "material";
  m["shader"] = "Unlit";
  m["colors"] = {{"_Color", Colour({1, 1, 1, 1})}};
  m["textures"] = {{"_MainTex", texture}};
  return m;
}

std::string StageName(int stage) {
  return (stage < 0 ? "M" : "P") + std::to_string(std::abs(stage));
}

}  // namespace

std::string StageImageMaterial(int stage) { return "Materials/Stage/" + StageName(stage); }
std::string BoardLabelMaterial(int multiplier) {
  return "Materials/Boards/X" + std::to_string(multiplier);
}
std::string BoardBodyMaterial(bool fly, int multiplier) {
  return std::string("Materials/Boards/") + (fly ? "Fly" : "Swim") + std::to_string(multiplier);
}

void AddStageImages(GeneratedAssets& out) {
  // Fly-side images on sky blue, swim-side ones on deep sea blue.
  for (int stage : {1, 2, 3, -1, -2, -3}) {
    const bool fly = stage > 0;
    const Picture pic =
        Badge(std::to_string(stage), fly ? Rgba{90, 170, 250, 255} : Rgba{20, 70, 160, 255},
              Rgba{255, 255, 255, 255}, Rgba{255, 215, 60, 255});
    const std::string texture = "Textures/Stage/" + StageName(stage);
    out.AddPng(texture + ".png", pic.width, pic.height, pic.rgba);
    out.AddJson(StageImageMaterial(stage) + ".json", UnlitMaterial(texture));
  }
}

void AddBoardMaterials(GeneratedAssets& out) {
  for (int m = 1; m <= 10; ++m) {
    const float t = (m - 1) / 9.0f;
    const std::string texture = "Textures/Boards/X" + std::to_string(m);
    const Picture pic = Badge("x" + std::to_string(m), Rgba{255, 255, 255, 255},
                              Rgba{40, 40, 60, 255}, Rgba{250, 190, 40, 255});
    out.AddPng(texture + ".png", pic.width, pic.height, pic.rgba);
    out.AddJson(BoardLabelMaterial(m) + ".json", UnlitMaterial(texture));
    // Fly boards run from leaf green to gold, swim boards from teal to violet: the far,
    // richer boards read as the prize.
    const glm::vec4 fly =
        glm::mix(glm::vec4(0.45f, 0.85f, 0.4f, 1), glm::vec4(1.0f, 0.75f, 0.1f, 1), t);
    const glm::vec4 swim =
        glm::mix(glm::vec4(0.2f, 0.8f, 0.8f, 1), glm::vec4(0.6f, 0.3f, 0.9f, 1), t);
    for (bool isFly : {true, false}) {
      Json mat;
      mat["kind"] = "material";
      mat["shader"] = "Standard";
      mat["colors"] = {{"_Color", Colour(isFly ? fly : swim)}};
      out.AddJson(BoardBodyMaterial(isFly, m) + ".json", mat);
    }
  }
}

void AddRoadTextures(GeneratedAssets& out) {
  constexpr int kSize = 64;
  // Normal: warm paving with a dashed centre line; water: glassy blue with wave crests.
  Picture normal(kSize, kSize), water(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool seam = x % 16 == 0 || y % 16 == 0;
      const bool dash = std::abs(x - kSize / 2) <= 1 && (y / 8) % 2 == 0;
      const bool edge = x < 3 || x >= kSize - 3;
      Rgba c = seam ? Rgba{196, 190, 180, 255} : Rgba{225, 220, 210, 255};
      if (dash || edge) c = Rgba{255, 255, 255, 255};
      normal.Set(x, y, c);
      const float wave = std::sin((y + 4.0f * std::sin(x * 0.3f)) * 0.4f);
      const auto shade = static_cast<std::uint8_t>(190 + 40 * wave);
      water.Set(x, y,
                edge ? Rgba{230, 250, 255, 255}
                     : Rgba{60, static_cast<std::uint8_t>(shade - 40), shade, 255});
    }
  out.AddPng("Textures/RoadNormal.png", kSize, kSize, normal.rgba);
  out.AddPng("Textures/RoadWater.png", kSize, kSize, water.rgba);
}

}  // namespace Quorvel::Tools
