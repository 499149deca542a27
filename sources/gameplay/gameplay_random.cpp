/*
 * Gives the single process-wide generator, made with seed 1 on its first use.
 */
#include "gameplay/gameplay_random.h"

namespace tarbell {

GameplayRandom& GameplayRandom::Shared() {
    static GameplayRandom instance;
    return instance;
}

} // namespace tarbell
