#pragma once
// What the game screen and its HUD need of the current player: the wallet
// of mana points, the catalogue of levels with its results, the one-time
// game-complete flag, and saving.
//
// The game reaches the player only through this interface, so the screen
// can run before profiles exist and tests can hand it a prepared player.
// MemoryProgress keeps everything in memory; Current() returns the player
// installed with Install(), or a process-wide MemoryProgress until one is.
//
// Main thread only.

#include "meta/level_manager.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tarbell {
class AchievementCollection;
}

namespace tarbell {

class PlayerProgress {
public:
    // A wallet of this many points or more stands for endless mana.
    static constexpr int kEndlessManaPoints = 100000;

    virtual ~PlayerProgress() = default;

    virtual int ManaPoints() const = 0;
    // Takes points out of the wallet (never below 0).
    virtual void TakeManaPoints(int amount) = 0;
    bool HasEndlessMana() const { return ManaPoints() >= kEndlessManaPoints; }

    // The player's catalogue; null when there is none (nothing is recorded).
    virtual LevelManager* Catalogue() = 0;
    virtual bool GameCompleteShown() const = 0;
    virtual void SetGameCompleteShown() = 0;
    // A tutorial hint the player sees while its counter is 0 or less;
    // true when it is to be shown now (the counter then goes up).
    virtual bool TakeHint(std::string_view hint) = 0;
    // Writes the player's state where it is kept (a level has ended).
    virtual void SaveProgress() = 0;
    // The player's achievements, watching the level; null when none.
    virtual AchievementCollection* Achievements() { return nullptr; }

    // The current player. Install(nullptr) goes back to the built-in one.
    static PlayerProgress& Current();
    static void Install(PlayerProgress* progress);
    // The installed player; null while the built-in one stands in.
    static PlayerProgress* Installed();
};

class MemoryProgress : public PlayerProgress {
public:
    MemoryProgress() = default;
    explicit MemoryProgress(LevelManager catalogue, int manaPoints = 0)
        : catalogue_(std::move(catalogue)), has_catalogue_(true), mana_points_(manaPoints) {}

    int ManaPoints() const override { return mana_points_; }
    void TakeManaPoints(int amount) override;
    void SetManaPoints(int points) { mana_points_ = points; }
    // The catalogue read from the game's data on first use; an empty one
    // when it cannot be read.
    LevelManager* Catalogue() override;
    bool GameCompleteShown() const override { return game_complete_shown_; }
    void SetGameCompleteShown() override { game_complete_shown_ = true; }
    bool TakeHint(std::string_view hint) override;
    void SaveProgress() override { ++saves_; }
    int Saves() const { return saves_; }

private:
    LevelManager catalogue_;
    bool has_catalogue_ = false;
    int mana_points_ = 0;
    bool game_complete_shown_ = false;
    int saves_ = 0;
    std::map<std::string, int, std::less<>> hints_;
};

} // namespace tarbell
