// Must not compile: the window reaches the game only through game/GameView.h.
#include "drive/GeneralFunctions.h"
