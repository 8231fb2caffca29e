// The game library's own translation unit: keeps the library non-empty while the game's
// folders fill up, and names the library in a debugger.
namespace Quorvel {
const char* GameLibraryName() { return "quorvel_game"; }
}  // namespace Quorvel
