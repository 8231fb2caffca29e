#include "platform/render/render_settings.h"

#include "platform/kernel/system_registry.h"

namespace Quorvel::Platform {

// Holds settings only; it runs in no phase.
QUORVEL_ENGINE_SYSTEM(RenderSettings, 50);

}  // namespace Quorvel::Platform
