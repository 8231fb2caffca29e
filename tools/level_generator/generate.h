#pragma once
// Everything the generator makes: the level templates and the pictures and materials they
// and the gates show.

#include "asset_writer.h"

namespace Quorvel::Tools {

GeneratedAssets GenerateAssets();

}  // namespace Quorvel::Tools
