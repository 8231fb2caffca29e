#pragma once
// Generated pictures and the materials that show them: the gates' stage images, the board
// labels and bodies, and the two road textures.

#include <string>

#include "asset_writer.h"

namespace Quorvel::Tools {

// Asset path of the material showing a stage image: "1" -> "Materials/Stage/P1",
// "-2" -> "Materials/Stage/M2".
std::string StageImageMaterial(int stage);
// Board label ("x4") and board body materials, for the fly or the swim row.
std::string BoardLabelMaterial(int multiplier);
std::string BoardBodyMaterial(bool fly, int multiplier);

void AddStageImages(GeneratedAssets& out);
void AddBoardMaterials(GeneratedAssets& out);
void AddRoadTextures(GeneratedAssets& out);

}  // namespace Quorvel::Tools
