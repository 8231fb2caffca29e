/*
 * Listens on the whole page for the first input and uses it to resume SDL's suspended audio
 * context.
 */
#include "platform/web/web_audio_unlock.h"

#include <emscripten.h>

namespace Quorvel::Platform {

void ResumeWebAudioOnFirstTouch() {
  // clang-format off
  EM_ASM({
    var kinds = (['touchstart', 'touchend', 'pointerdown', 'mousedown', 'keydown']);
    var resume = function() {
      var context = Module.SDL2 && Module.SDL2.audioContext;
      if (!context || context.state !== 'suspended') return;
      context.resume().then(function() {
        // Removed only once the resume has succeeded, so a refused attempt is repeated at the next
        // input.
        kinds.forEach(function(k) { document.removeEventListener(k, resume, true); });
      });
    };
    kinds.forEach(function(k) { document.addEventListener(k, resume, true); });
  });
  // clang-format on
}

}  // namespace Quorvel::Platform
