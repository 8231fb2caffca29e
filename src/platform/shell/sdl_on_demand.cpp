// The resolver behind sdl_on_demand_x86_64.S: SDL is opened the first time the engine calls
// one of its functions. It runs below the engine's own code, from a bare jump, so it cannot
// throw; a missing library or function ends the program with a message naming it.
#if defined(QUORVEL_SDL_ON_DEMAND)

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/log/log.h"

namespace {

constexpr std::array kNames = {
#define QUORVEL_SDL_FUNCTION(name) #name,
#include "platform/shell/sdl_functions.inc"
#undef QUORVEL_SDL_FUNCTION
};

[[noreturn]] void Fail(const char* what, const char* name) {
  const char* reason = dlerror();
  Quorvel::Platform::Log::Critical(std::string("SDL on demand: ") + what + " " + name + " (" +
                                   (reason ? reason : "no reason given") + ")");
  std::abort();
}

void* OpenSdl() {
  // The same library and name the linker would have recorded.
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) Fail("cannot load", "libSDL2-2.0.so.0");
  return lib;
}

}  // namespace

extern "C" {
extern void* quorvel_sdl_slots[];

// Called with the slot of the function called; returns its address, stored in the slot.
__attribute__((visibility("hidden"))) void* QuorvelSdlResolve(void** slot) {
  static void* const lib = OpenSdl();  // thread-safe: SDL's audio thread calls in too
  const auto index = static_cast<std::size_t>(slot - quorvel_sdl_slots);
  if (index >= kNames.size()) Fail("no SDL function for slot", "");
  void* function = dlsym(lib, kNames[index]);
  if (!function) Fail("SDL has no function", kNames[index]);
  // A bare pointer store; a second thread resolving the same slot stores the same address.
  std::atomic_ref<void*>(*slot).store(function, std::memory_order_release);
  return function;
}
}

#endif
