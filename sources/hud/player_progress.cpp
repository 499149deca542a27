/*
 * Keeps one process-wide PlayerProgress: Current returns the installed one, else a built-in
 * MemoryProgress made on first use. MemoryProgress holds its wallet, a lazily loaded catalogue and
 * counts of hints taken.
 */
#include "hud/player_progress.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"

#include <algorithm>

namespace tarbell {

namespace {
// Not owned; Install(nullptr) falls back to the built-in progress.
PlayerProgress* installed = nullptr;
} // namespace

PlayerProgress& PlayerProgress::Current() {
    if (installed)
        return *installed;
    static MemoryProgress built_in;
    return built_in;
}

void PlayerProgress::Install(PlayerProgress* progress) {
    installed = progress;
}

PlayerProgress* PlayerProgress::Installed() {
    return installed;
}

void MemoryProgress::TakeManaPoints(int amount) {
    if (amount > 0)
        mana_points_ = std::max(0, mana_points_ - amount);
}

LevelManager* MemoryProgress::Catalogue() {
    // The load is tried once; after a failure the empty catalogue is returned without retrying.
    if (!has_catalogue_) {
        has_catalogue_ = true;
        try {
            catalogue_ = LevelManager::Load();
        } catch (const kesto::Gluck& e) {
            kesto::logs::log_if_exists(std::string("MemoryProgress: no catalogue: ") + e.what());
        }
    }
    return &catalogue_;
}

bool MemoryProgress::TakeHint(std::string_view hint) {
    auto it = hints_.find(hint);
    if (it == hints_.end())
        it = hints_.emplace(std::string(hint), 0).first;
    // The post-increment compares the old count: the first take of a hint returns true, later ones
    // false.
    return it->second++ <= 0;
}

} // namespace tarbell
