// The one list of the game's script types. Each entry names the type as scene files write
// it, its fields (set from the scene) and its methods (button bindings, delayed calls and
// routines by name).
#include "drive/GameTypes.h"

#include "platform/Registry.h"

namespace lp {

void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // --- train ---
    // --- drive ---
    // --- trackside ---
    // --- menus ---
    // --- presentation ---
}

} // namespace lp
