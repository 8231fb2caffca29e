#pragma once
// Keeps the GL driver modules that are loaded now in memory until the process ends. Call it
// once a GL context exists, in every GL test.
//
// Mesa's DRI driver is loaded when the first context is made and unloaded when the last one
// goes. What it allocated stays referenced from its globals, which LeakSanitizer can no longer
// see once the module is unmapped: every such allocation would read as a leak at exit. Pinned,
// the driver's memory stays reachable and leak checking covers the GL suites as it does the
// rest, without a suppression.

namespace Quorvel::Testing {

// Pins every loaded module whose path names a DRI driver ("<dir>/dri/<name>_dri.so").
// Returns how many were pinned.
int PinLoadedGlDrivers();

}  // namespace Quorvel::Testing
