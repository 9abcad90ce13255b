// Must not compile: content (routes, built-in driver) sits below the front ends.
#include "app/GameSetup.h"
