// Must not compile: the drive state sits below the scripts.
#include "train/TrainScript.h"
