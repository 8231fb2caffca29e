/*
 * Keeps the picture size behind one checked setter, which the constructor uses too, and registers
 * the screen as an engine system at order 10.
 */
#include "platform/kernel/screen.h"

#include <stdexcept>
#include <string>

#include "platform/kernel/system_registry.h"

namespace Quorvel::Platform {

Screen::Screen(Engine& engine) : width_(1), height_(1) {
  SetSize(engine.options().screenWidth, engine.options().screenHeight);
}

void Screen::SetSize(int width, int height) {
  // Checked before either field changes, so a throw keeps the old size and aspect() never divides
  // by zero.
  if (width < 1 || height < 1)
    throw std::invalid_argument("Screen::SetSize: " + std::to_string(width) + "x" +
                                std::to_string(height) + " is not a screen size");
  width_ = width;
  height_ = height;
}

QUORVEL_ENGINE_SYSTEM(Screen, 10);

}  // namespace Quorvel::Platform
