#pragma once
// In the browser the files live in the page's memory, over a persistent browser store that
// takes what was written only when asked; elsewhere a written file is already kept.

namespace Quorvel::Platform {

#ifdef __EMSCRIPTEN__
// Hands the written files to the browser's store (IDBFS), in the background; a failure is a
// warning, and play goes on with the values in memory.
void PersistWrittenFiles();
#else
inline void PersistWrittenFiles() {}
#endif

}  // namespace Quorvel::Platform
