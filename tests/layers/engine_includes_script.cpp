// Must not compile: the engine layer knows nothing of the game's scripts.
#include "drive/GamePlayManager.h"
