#pragma once
// Scoring, combos, mana, monsters and the level's end: what the level keeps
// for them between frames.

#include "level/level.h"

struct ScoringState {
    // The mana display is in its red zone (mana at 15 or below).
    bool redZone = false;
    LevelEndResult result;
};
