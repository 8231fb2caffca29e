#pragma once
// Random (version 4) UUIDs, from libuuid.

#include <string>

namespace Quorvel::Platform {

// A new random UUID in its canonical form: 36 lowercase characters, hex digits grouped
// 8-4-4-4-12 with hyphens.
std::string NewUuidV4();

}  // namespace Quorvel::Platform
