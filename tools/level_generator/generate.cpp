#include "generate.h"

#include "level_builder.h"
#include "level_spec.h"
#include "textures.h"

namespace Quorvel::Tools {

GeneratedAssets GenerateAssets() {
  GeneratedAssets out;
  for (const LevelSpec& spec : LevelTemplates())
    out.AddJson("Levels/" + spec.name + ".json", BuildLevel(spec));
  AddStageImages(out);
  AddBoardMaterials(out);
  AddRoadTextures(out);
  return out;
}

}  // namespace Quorvel::Tools
