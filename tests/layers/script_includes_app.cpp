// Must not compile: no script reaches into the front ends.
#include "app/Runner.h"
