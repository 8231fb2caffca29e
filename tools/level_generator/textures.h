#pragma once
// Generated pictures and materials: the board bodies, the signs' text materials and the two
// road textures.

#include <string>

#include "asset_writer.h"

namespace Quorvel::Tools {

// The material of the boards' multipliers (world-space text), and the board body materials,
// for the fly or the swim row.
inline constexpr const char* kBoardTextMaterial = "Materials/Signs/BoardText";
std::string BoardBodyMaterial(bool fly, int multiplier);

void AddSignMaterials(GeneratedAssets& out);
void AddBoardMaterials(GeneratedAssets& out);
void AddRoadTextures(GeneratedAssets& out);

}  // namespace Quorvel::Tools
