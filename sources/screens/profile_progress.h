#pragma once
// The current player of the profile manager as the game screen sees it:
// the wallet, the catalogue, the hint counters, the achievements and the
// save at the end of a level. Every call goes to whichever profile is
// current at that moment, so switching players in the menu needs nothing
// more.
//
// Main thread only.

#include "hud/player_progress.h"

namespace tarbell::screens {

class ProfileProgress : public PlayerProgress {
public:
    int ManaPoints() const override;
    void TakeManaPoints(int amount) override;
    LevelManager* Catalogue() override;
    bool GameCompleteShown() const override;
    void SetGameCompleteShown() override;
    bool TakeHint(std::string_view hint) override;
    void SaveProgress() override;
    AchievementCollection* Achievements() override;
};

} // namespace tarbell::screens
