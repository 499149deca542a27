// The level's end (being written).
#include "level/scoring.h"
