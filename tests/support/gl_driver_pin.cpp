#include "support/gl_driver_pin.h"

#include <dlfcn.h>
#include <link.h>

#include <string_view>

namespace Quorvel::Testing {

int PinLoadedGlDrivers() {
  int pinned = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* count) {
        const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
        if (path.find("/dri/") == std::string_view::npos || !path.ends_with("_dri.so")) return 0;
        // Takes a reference that is never given back, on the module as it is already loaded.
        if (dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
          ++*static_cast<int*>(count);
        return 0;
      },
      &pinned);
  return pinned;
}

}  // namespace Quorvel::Testing
