/*
 * Records each frame instead of drawing it, with a missing item list counted as zero.
 */
#include "platform/render/render_backend.h"

namespace Quorvel::Platform {

void NullRenderBackend::RenderFrame(const FrameDescription& frame) {
  ++frames_;
  view_ = frame.view;
  stats_ = {};
  stats_.instances = frame.items ? static_cast<int>(frame.items->size()) : 0;
}

}  // namespace Quorvel::Platform
