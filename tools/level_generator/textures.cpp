#include "textures.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace Quorvel::Tools {
namespace {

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

Json Colour(glm::vec4 c) { return Json::array({Round(c.r), Round(c.g), Round(c.b), Round(c.a)}); }

// Text from signed-distance glyphs: `face` with a wide outline of `edge`.
Json SignMaterial(glm::vec4 face, glm::vec4 edge, float outline) {
  Json m;
  m["kind"] = "material";
  m["shader"] = "Sign";
  m["colors"] = {{"_Color", Colour(face)}, {"_OutlineColor", Colour(edge)}};
  m["floats"] = {{"_OutlineWidth", Round(outline)}};
  return m;
}

}  // namespace

std::string BoardBodyMaterial(bool fly, int multiplier) {
  return std::string("Materials/Boards/") + (fly ? "Fly" : "Swim") + std::to_string(multiplier);
}

void AddSignMaterials(GeneratedAssets& out) {
  // White on a dark outline reads on every board colour, on the sky and under water; the
  // gates' values take the colour of their side.
  out.AddJson(std::string(kBoardTextMaterial) + ".json",
              SignMaterial({1, 1, 1, 1}, {0.06f, 0.08f, 0.2f, 1}, 0.6f));
  out.AddJson("Materials/Signs/GateFly.json",
              SignMaterial({1, 1, 1, 1}, {0.1f, 0.35f, 0.85f, 1}, 0.7f));
  out.AddJson("Materials/Signs/GateSwim.json",
              SignMaterial({1, 1, 1, 1}, {0.03f, 0.15f, 0.45f, 1}, 0.7f));
}

void AddBoardMaterials(GeneratedAssets& out) {
  for (int m = 1; m <= 10; ++m) {
    const float t = (m - 1) / 9.0f;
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
