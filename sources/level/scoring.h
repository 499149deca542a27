#pragma once
// Scoring, combos, mana, monsters and the level's end: what the level keeps
// for them between frames.

struct ScoringState {};
