// Scoring, combos, mana and the level's end.

#include "level/scoring.h"

#include "level/level.h"

void ScoringStateDeleter::operator()(ScoringState* state) const { delete state; }

ScoringState& Level::Scoring() {
    if (!scoring_)
        scoring_.reset(new ScoringState);
    return *scoring_;
}
