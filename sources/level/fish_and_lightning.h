#pragma once
// What a running level keeps between frames for its fish and its lightning:
// the fish (fish.h), the lightning wave while one runs (lightning.h), and
// the score's conversion of a coloured shape into a lightning shape.

#include "kesto/math.h"
#include "level/fish.h"
#include "level/lightning.h"

#include <memory>

namespace tarbell {

class LevelContext;

class FishAndLightning : public FishSchool {
public:
    std::unique_ptr<LightningWave> wave; // while lightning runs

    // A new fish: it swims straight through water levels and leaps in arcs
    // elsewhere.
    void SpawnFish(LevelContext& level, bool waterLevel);
    // One frame of the running wave; true when its last bolt has struck
    // (the wave is then gone).
    bool AdvanceWave(float dt);

    // The plain coloured shape in a large enough group nearest to the
    // click becomes a lightning shape: its links pass over to the new shape
    // and it dies unscored. Answers the new shape for the level to add, or
    // null when no shape qualifies.
    static std::unique_ptr<LightningShape> ConvertNearest(LevelContext& level,
                                                          kesto::Vector2f click);
};

} // namespace tarbell
