#include <emscripten.h>

#include <string>

#include "platform/log/log.h"
#include "platform/store/store_persist.h"

extern "C" EMSCRIPTEN_KEEPALIVE void quorvel_web_persist_failed(int code) {
  Quorvel::Platform::Log::Warning(
      "saved values: the browser's store did not take them (error " + std::to_string(code) +
      "); they are kept for this session and written again with the next save");
}

namespace Quorvel::Platform {

void PersistWrittenFiles() {
  // One sync at a time: a save made while one runs is taken by another straight after it.
  // clang-format off
  EM_ASM({
    var s = Module.quorvelPersist || (Module.quorvelPersist = {busy: false, again: false});
    if (s.busy) { s.again = true; return; }
    var run = function() {
      s.busy = true;
      FS.syncfs(false, function(err) {
        s.busy = false;
        if (err) _quorvel_web_persist_failed(err.errno || -1);
        if (s.again) { s.again = false; run(); }
      });
    };
    run();
  });
  // clang-format on
}

}  // namespace Quorvel::Platform
