/*
 * Has libuuid make a random id and returns its text without the terminator.
 */
#include "platform/kernel/uuid.h"

#include <uuid/uuid.h>

namespace Quorvel::Platform {

std::string NewUuidV4() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return std::string(text, 36);
}

}  // namespace Quorvel::Platform
