/*
 * Decides which profile list the menus see and checks new profile names. It also keeps an
 * in-memory list: a vector of Profile and a current index. Every per-profile call goes through
 * Now(), so the index must stay in range; Create, Delete and Select each keep it there. The
 * constructor adds one profile, and Delete refuses to drop below two, so the list is never empty.
 * Each new profile starts from the catalogue given at construction.
 */
#include "menu_profiles.h"

#include "gameplay/balance.h"

#include <algorithm>

namespace tarbell::screens {

namespace {

MenuProfiles* installed = nullptr;

} // namespace

std::unique_ptr<MenuProfiles> MakeGameProfiles();

MenuProfiles& MenuProfiles::Current() {
    if (installed)
        return *installed;
    // Made once, on the first call with no installed list; a later Install(nullptr) returns to
    // this same object.
    static std::unique_ptr<MenuProfiles> game = MakeGameProfiles();
    return *game;
}

void MenuProfiles::Install(MenuProfiles* profiles) {
    installed = profiles;
}

bool IsValidProfileName(std::string_view name) {
    // Length is checked first: "Player1" (7) passes, "Player123" (9) fails. Only ASCII ranges
    // match, so any byte of a UTF-8 accented letter fails.
    if (name.empty() || name.size() > MenuProfiles::kMaxNameLength)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

MemoryProfiles::MemoryProfiles(LevelManager catalogue) : catalogue_(std::move(catalogue)) {
    profiles_.push_back(Profile{.levels = catalogue_});
}

std::string MemoryProfiles::Name(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return profiles_[std::size_t(index)].name;
}

int MemoryProfiles::Create(const std::string& name) {
    if (Count() >= kMaxProfiles)
        return -1;
    // The new profile takes the construction catalogue, not the current player's progress, and
    // becomes current.
    profiles_.push_back(Profile{.name = name, .levels = catalogue_});
    current_ = Count() - 1;
    return current_;
}

void MemoryProfiles::Delete(int index) {
    if (Count() < 2)
        return;
    // An out-of-range index deletes the first profile rather than nothing.
    if (index < 0 || index >= Count())
        index = 0;
    const bool was_current = index == current_;
    profiles_.erase(profiles_.begin() + index);
    // Deleting the current player falls back to the first profile. Deleting one before it shifts
    // the index so the same player stays current: current 3, delete 1, current becomes 2.
    if (was_current)
        current_ = 0;
    else if (current_ > index)
        --current_;
}

void MemoryProfiles::Select(int index) {
    if (index >= 0 && index < Count())
        current_ = index;
}

bool MemoryProfiles::NameExists(std::string_view name) const {
    return std::any_of(profiles_.begin(), profiles_.end(),
                       [name](const Profile& p) { return p.name == name; });
}

bool MemoryProfiles::ZenOpen() const {
    // Reaching the price is enough: a Standard best of 500 against a price of 500 opens Zen
    // without buying it.
    return Now().zen_unlocked || Now().standard_best >= Balance::Instance().zenPrice;
}

void MemoryProfiles::RaiseBestTotal(GameMode mode) {
    int& best = mode == GameMode::Zen ? Now().zen_best : Now().standard_best;
    // Only ever raises: a catalogue total below the stored best leaves it as it is.
    best = std::max(best, Now().levels.ModeTotal(mode));
}

int MemoryProfiles::BestTotal(GameMode mode) const {
    return mode == GameMode::Zen ? Now().zen_best : Now().standard_best;
}

} // namespace tarbell::screens
