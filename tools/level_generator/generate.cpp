/*
 * Collects all output in one set: a JSON file for each level template, then whatever the sign,
 * board and road functions add.
 */
#include "generate.h"

#include "level_builder.h"
#include "level_layout.h"
#include "textures.h"

namespace Quorvel::Tools {

GeneratedAssets GenerateAssets() {
  GeneratedAssets out;
  for (const LevelLayout& layout : LevelTemplates())
    out.AddJson("Levels/" + layout.name + ".json", BuildLevel(layout));
  AddSignMaterials(out);
  AddBoardMaterials(out);
  AddRoadTextures(out);
  return out;
}

}  // namespace Quorvel::Tools
