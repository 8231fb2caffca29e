/*
 * Batches canvas quads into runs that share kind, texture and material.
 */
#include "platform/render/overlay.h"

namespace Quorvel::Platform {

void UiDrawList::AddQuad(UiDrawKind kind, const std::shared_ptr<Texture>& texture,
                         const Material* material, const glm::vec2 (&corners)[4],
                         glm::vec2 uvLowerLeft, glm::vec2 uvUpperRight, const glm::vec4& color) {
  // Only the last run is compared, which keeps the draw order: quads with textures A, B, A make
  // three runs, not two.
  if (draws_.empty() || draws_.back().kind != kind || draws_.back().texture != texture ||
      draws_.back().material != material)
    draws_.push_back({kind, texture, material, static_cast<int>(vertices_.size()), 0});
  const glm::vec2 uv[4] = {
      uvLowerLeft, {uvLowerLeft.x, uvUpperRight.y}, uvUpperRight, {uvUpperRight.x, uvLowerLeft.y}};
  // Corners 0, 1, 2 and 0, 2, 3 form the two triangles.
  for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back({corners[i], uv[i], color});
  draws_.back().vertexCount += 6;
}

}  // namespace Quorvel::Platform
