/*
 * Holds the registrations in a function-local static, so registering during static initialisation
 * works in any file order.
 */
#include "platform/kernel/system_registry.h"

namespace Quorvel::Platform {

std::vector<SystemRegistration>& SystemRegistry::All() {
  static std::vector<SystemRegistration> all;
  return all;
}

}  // namespace Quorvel::Platform
