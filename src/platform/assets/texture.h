#pragma once
// A texture: RGBA8 pixels, rows from the top. Loaded from PNG files or made in code. An Alpha8
// texture keeps one byte a texel and samples as white with that alpha (a glyph atlas).
// Wherever it is drawn, texture coordinates run v up: uv (0, 0) is the picture's lower left.

#include <cstdint>
#include <vector>

#include "platform/assets/asset.h"

namespace Quorvel::Platform {

enum class TextureFormat { Rgba8, Alpha8 };

class Texture final : public Asset {
 public:
  Texture(int width, int height, std::vector<std::uint8_t> rgba,
          TextureFormat format = TextureFormat::Rgba8)
      : width_(width), height_(height), format_(format), rgba_(std::move(rgba)) {}

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int bytesPerTexel() const { return format_ == TextureFormat::Alpha8 ? 1 : 4; }
  // The texels, bytesPerTexel() each (RGBA for an Rgba8 texture).
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }

  // Bumped whenever the pixels change, so a renderer knows to upload them again.
  std::uint32_t version() const { return version_; }
  void SetPixels(std::vector<std::uint8_t> rgba) {
    rgba_ = std::move(rgba);
    ++version_;
  }
  // The pixels to change in place (same size), for a texture drawn into piece by piece; counts
  // as a change.
  std::vector<std::uint8_t>& EditPixels() {
    ++version_;
    return rgba_;
  }

 private:
  int width_, height_;
  TextureFormat format_;
  std::vector<std::uint8_t> rgba_;
  std::uint32_t version_ = 0;
};

}  // namespace Quorvel::Platform
