/*
 * Registers the analytics client as an engine system; a flag keeps its start to one log line.
 */
#include "platform/analytics/analytics.h"

#include "platform/kernel/system_registry.h"
#include "platform/log/log.h"

namespace Quorvel::Platform {

QUORVEL_ENGINE_SYSTEM(Analytics, 70);

void Analytics::Initialise() {
  if (initialised_) return;
  initialised_ = true;
  Log::Info("Analytics: session started");
}

}  // namespace Quorvel::Platform
