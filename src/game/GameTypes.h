#pragma once
// Registers every game script type: its name for scene files, its fields and its methods.
namespace lp {
void registerGameTypes();
}
