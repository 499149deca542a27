#pragma once
// The level file a tester or author named on the command line ("tarbell
// --play FILE"): while it is set, the game screen plays that file in place
// of the level it would have chosen. Empty when the game is played
// normally. Main thread only.

#include "gameplay/level_loader.h"

#include <string>

namespace tarbell {

const std::string& PlayedLevelFile();
void SetPlayedLevelFile(std::string path);

// The game screen's level: the played file when one is set (read from disk,
// and name becomes its path), otherwise the resource name.
LevelLoader OpenScreenLevel(std::string& name, const FieldMetrics& metrics);

} // namespace tarbell
