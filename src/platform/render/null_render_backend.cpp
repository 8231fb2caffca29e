#include "platform/render/render_backend.h"

namespace Quorvel::Platform {

void NullRenderBackend::RenderFrame(const FrameDescription& frame) {
  ++frames_;
  stats_ = {};
  stats_.instances = frame.items ? static_cast<int>(frame.items->size()) : 0;
}

}  // namespace Quorvel::Platform
