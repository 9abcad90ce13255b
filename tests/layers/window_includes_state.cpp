// Must not compile: the window reads the drive state through game/GameView.h, not directly.
#include "state/GameManager.h"
