/*
 * Keeps the played level path in a function-local static and lets the game screen open that file
 * from disk instead of the named resource.
 */
#include "gameplay/played_level.h"

namespace tarbell {

namespace {
std::string& Played() {
    static std::string path;
    return path;
}
} // namespace

const std::string& PlayedLevelFile() {
    return Played();
}

void SetPlayedLevelFile(std::string path) {
    Played() = std::move(path);
}

LevelLoader OpenScreenLevel(std::string& name, const FieldMetrics& metrics) {
    if (PlayedLevelFile().empty())
        return LevelLoader::Open(name, metrics);
    name = PlayedLevelFile();
    return LevelLoader::OpenFile(name, metrics);
}

} // namespace tarbell
