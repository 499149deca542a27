// lightning (being written).
#include "level/special_shapes.h"
