#pragma once
// A texture: RGBA8 pixels, rows from the top. Loaded from PNG files or made in code.

#include <cstdint>
#include <vector>

#include "platform/assets/asset.h"

namespace Quorvel::Platform {

class Texture final : public Asset {
 public:
  Texture(int width, int height, std::vector<std::uint8_t> rgba)
      : width_(width), height_(height), rgba_(std::move(rgba)) {}

  int width() const { return width_; }
  int height() const { return height_; }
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
  std::vector<std::uint8_t> rgba_;
  std::uint32_t version_ = 0;
};

}  // namespace Quorvel::Platform
