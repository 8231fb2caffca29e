#pragma once
// A texture: RGBA8 pixels, rows from the top. Loaded from PNG files or made in code. An Alpha8
// texture keeps one byte a texel and samples as white with that alpha (a glyph atlas).
// Wherever it is drawn, texture coordinates run v up: uv (0, 0) is the picture's lower left.
// A texture read from a file may know its size before its pixels: they are decoded when first
// asked for, so a run that never draws (headless) never decodes them.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/assets/asset.h"

namespace Quorvel::Platform {

enum class TextureFormat { Rgba8, Alpha8 };

class Texture final : public Asset {
 public:
  Texture(int width, int height, std::vector<std::uint8_t> rgba,
          TextureFormat format = TextureFormat::Rgba8)
      : width_(width), height_(height), format_(format), rgba_(std::move(rgba)) {}
  // An Rgba8 texture of the given size whose pixels `decode` makes on first use (it throws
  // when it cannot); width * height * 4 bytes.
  using Decoder = std::function<std::vector<std::uint8_t>()>;
  Texture(int width, int height, Decoder decode)
      : width_(width), height_(height), format_(TextureFormat::Rgba8), decode_(std::move(decode)) {}

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int bytesPerTexel() const { return format_ == TextureFormat::Alpha8 ? 1 : 4; }
  // The texels, bytesPerTexel() each (RGBA for an Rgba8 texture).
  const std::vector<std::uint8_t>& rgba() const {
    Decode();
    return rgba_;
  }
  // Whether the pixels are in memory (made in code, or decoded already).
  bool decoded() const { return !decode_; }

  // Bumped whenever the pixels change, so a renderer knows to upload them again.
  std::uint32_t version() const { return version_; }
  void SetPixels(std::vector<std::uint8_t> rgba) {
    decode_ = nullptr;
    rgba_ = std::move(rgba);
    ++version_;
  }
  // The pixels to change in place (same size), for a texture drawn into piece by piece; counts
  // as a change.
  std::vector<std::uint8_t>& EditPixels() {
    Decode();
    ++version_;
    return rgba_;
  }

 private:
  void Decode() const {
    if (!decode_) return;
    rgba_ = decode_();
    decode_ = nullptr;
  }

  int width_, height_;
  TextureFormat format_;
  // Filled by decode_ on first use; both are the pixels' cache, hence mutable.
  mutable std::vector<std::uint8_t> rgba_;
  mutable Decoder decode_;
  std::uint32_t version_ = 0;
};

}  // namespace Quorvel::Platform
