/*
 * Reads single pixels and area averages from a captured frame and saves it as a PNG. MeanColor
 * goes through Pixel, so both count rows from the top and return 0..1.
 */
#include "platform/render/frame_image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <stdexcept>

namespace Quorvel::Platform {

glm::vec4 FrameImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height)
    throw std::out_of_range("frame pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") outside " + std::to_string(width) + "x" + std::to_string(height));
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

glm::vec4 FrameImage::MeanColor(float x0, float y0, float x1, float y1) const {
  const int ax = std::clamp(static_cast<int>(x0 * width), 0, width - 1);
  // At least one column is kept even when x1 <= x0. In an 8 pixel wide frame, 0.25 to 0.5 covers
  // columns 2 and 3.
  const int bx = std::clamp(static_cast<int>(x1 * width), ax + 1, width);
  const int ay = std::clamp(static_cast<int>(y0 * height), 0, height - 1);
  const int by = std::clamp(static_cast<int>(y1 * height), ay + 1, height);
  glm::dvec4 sum(0.0);
  for (int y = ay; y < by; ++y)
    for (int x = ax; x < bx; ++x) sum += glm::dvec4(Pixel(x, y));
  return glm::vec4(sum / static_cast<double>((bx - ax) * (by - ay)));
}

void WritePng(const FrameImage& image, const std::filesystem::path& file) {
  // The buffer must hold exactly four bytes per pixel, since the PNG writer reads that much from
  // the bare pointer.
  if (image.empty() ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    throw std::runtime_error("png '" + file.string() + "': the frame holds no pixels");
  std::error_code ec;
  // A failure here goes into ec unreported; if the folder is missing, the write below fails and
  // throws.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(),
                      image.width * 4))
    throw std::runtime_error("png '" + file.string() + "': cannot be written");
}

}  // namespace Quorvel::Platform
