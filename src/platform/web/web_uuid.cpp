// UUIDs in the browser, from its cryptographic random source (getentropy).
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "platform/kernel/uuid.h"

namespace Quorvel::Platform {

std::string NewUuidV4() {
  std::array<std::uint8_t, 16> id{};
  if (getentropy(id.data(), id.size()) != 0)
    throw std::runtime_error("uuid: the browser gave no random bytes");
  // The high four bits hold the version, 4: 0xab becomes 0x4b.
  id[6] = static_cast<std::uint8_t>((id[6] & 0x0f) | 0x40);
  // The top two bits hold the variant, binary 10: 0xff becomes 0xbf.
  id[8] = static_cast<std::uint8_t>((id[8] & 0x3f) | 0x80);
  // 32 hex digits, 4 hyphens and the terminating zero; the returned string leaves out the zero.
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", id[0],
                id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8], id[9], id[10], id[11],
                id[12], id[13], id[14], id[15]);
  return std::string(text, 36);
}

}  // namespace Quorvel::Platform
