/*
 * Adapts the profile manager's current player to the PlayerProgress interface the game screen
 * uses. Each call looks the current profile up afresh, so nothing is cached between calls. Mana
 * spending, the hint counters and the game-complete flag write straight into that profile, and
 * SaveProgress stores it.
 */
#include "profile_progress.h"

#include "kesto/noise/manager.h"
#include "kesto/gluck.h"
#include "meta/profile_manager.h"

#include <algorithm>

namespace tarbell::screens {

namespace {

PlayerProfile& Profile() {
    return ProfileManager::Instance()->Current();
}

} // namespace

int ProfileProgress::ManaPoints() const {
    return Profile().manaPoints;
}

// Clamps at zero: with 3 points, taking 5 leaves 0. Zero or negative amounts change nothing.
void ProfileProgress::TakeManaPoints(int amount) {
    PlayerProfile& profile = Profile();
    // Endless mana is never spent.
    if (profile.HasEndlessMana() || amount <= 0)
        return;
    profile.manaPoints = std::max(0, profile.manaPoints - amount);
}

LevelManager* ProfileProgress::Catalogue() {
    return &Profile().Levels();
}

bool ProfileProgress::GameCompleteShown() const {
    return Profile().gameCompleteShown;
}

void ProfileProgress::SetGameCompleteShown() {
    Profile().gameCompleteShown = true;
}

// Returns true when the hint should be shown. Each tracked hint shows once, and after that its
// counter makes every later call return false. Any other name returns true.
bool ProfileProgress::TakeHint(std::string_view hint) {
    PlayerProfile& profile = Profile();
    if (hint == "mana_danger") {
        if (profile.manaDangerHintCount > 0)
            return false;
        ++profile.manaDangerHintCount;
        return true;
    }
    if (hint == "bomb") {
        if (profile.bombHintCount != 0)
            return false;
        ++profile.bombHintCount;
        return true;
    }
    return true;
}

void ProfileProgress::SaveProgress() {
    ProfileManager& profiles = *ProfileManager::Instance();
    bool sound = true;
    // Asking for the sound hardware throws Gluck when there is none, and that failure picks the
    // save that keeps the stored switches.
    try {
        kesto::noise::Manager::get_hardware();
    } catch (const kesto::Gluck&) {
        sound = false;
    }
    // Without sound the stored switches stay as they are.
    if (sound)
        profiles.SaveCurrent();
    else
        profiles.SaveCurrentKeepingSwitches();
}

AchievementCollection* ProfileProgress::Achievements() {
    return &Profile().Achievements();
}

} // namespace tarbell::screens
