#include "gameplay/gameplay_random.h"

GameplayRandom& GameplayRandom::Shared() {
    static GameplayRandom instance;
    return instance;
}
