#pragma once
// A captured frame: RGBA8 pixels, rows from the top, and PNG writing.

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <vector>

namespace Quorvel::Platform {

struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  bool empty() const { return width <= 0 || height <= 0; }
  // Colour at (x, y), y from the top, in 0..1.
  glm::vec4 Pixel(int x, int y) const;
  // Mean colour of a rectangle given in fractions of the frame (0..1, y from the top).
  glm::vec4 MeanColor(float x0, float y0, float x1, float y1) const;
};

// Writes the image as a PNG, making the folder if needed. Throws std::runtime_error naming
// the file when it cannot be written.
void WritePng(const FrameImage& image, const std::filesystem::path& file);

}  // namespace Quorvel::Platform
