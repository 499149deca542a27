// Monsters.

#include "level/shape_factory.h"

void RegisterMonsterKind(ShapeFactory&) {}
