// The points of a group, the mana reserve and its red zone.

#include "level/scoring.h"

#include "gameplay/balance.h"
#include "level/click_statistics.h"
#include "level/level_context.h"
#include "level/shape.h"

#include <algorithm>
#include <cmath>

namespace tarbell {

namespace {

namespace gc = gameplay_constants;

// Music switched by ShowMana when the display enters or leaves the red zone.
constexpr const char* kMainTheme = "data/music/main_theme";
constexpr const char* kDangerTheme = "data/music/danger_theme";

// Compares Kind() exactly, so only kind 1 counts as a monster, not the other kinds of the coloured
// family.
bool IsMonster(const Shape* shape) {
    return shape->Kind() == 1;
}

} // namespace

// For example, a wallet of 40 with mana 90 gives min(15, 100 - 90) = 10, and a wallet of 5 with
// mana 50 gives 5. Mana is truncated before subtracting, so mana 99.5 allows 1. The cap only
// matters above 85, where 100 minus mana falls below 15. A negative result becomes 0.
int ManaButtonAmount(int wallet, float mana) {
    int amount = wallet < 15 ? wallet : 15;
    if (mana > 85.0f)
        amount = std::min(amount, 100 - static_cast<int>(mana));
    return std::max(amount, 0);
}

// Notify is called after Set, so observers see the new total.
void Scoring::AddPoints(int points) {
    score_.Set(score_.Get() + points);
    score_.Notify();
}

int Scoring::Points(const std::vector<Shape*>& group, const ClickStatistics& clicks) const {
    const int n = static_cast<int>(group.size());
    const int each = n < 5    ? gc::kPointsSmallGroup
                     : n < 10 ? gc::kPointsMediumGroup
                              : gc::kPointsLargeGroup;
    // Monsters swept up after the level has ended were rewarded already.
    const int monsters =
        level_.IsEnded() ? 0
                         : static_cast<int>(std::count_if(group.begin(), group.end(), IsMonster));
    // For example, a group of 6 holding 2 monsters scores 6 times the medium rate plus twice the
    // per-monster bonus.
    int points = n * each + gc::kPointsPerMonster * monsters;
    // A run of clicks that each removed monsters multiplies the points.
    const int now = clicks.current.monstersRemoved;
    // The multiplier starts at the current click's monsters and adds the records of history, in
    // the order history holds them, until the first record that removed none. With current 2 and
    // history [3, 1, 0, 4], the multiplier is 2 + 3 + 1 = 6. Groups without monsters, or a click
    // that has removed none so far, are not multiplied.
    if (monsters > 0 && now > 0) {
        int multiplier = now;
        for (const ClickRecord& record : clicks.history) {
            if (record.monstersRemoved == 0)
                break;
            multiplier += record.monstersRemoved;
        }
        points *= multiplier;
    }
    return points;
}

bool Scoring::AddMana(float delta) {
    if (!level_.HasMana())
        return false;
    LevelHost* host = level_.Services().host;
    // With endless mana, losses are ignored and report false, but gains still apply.
    if (delta < 0 && host && host->HasEndlessMana())
        return false;
    float before = mana_.Get();
    float v = before + delta;
    // The empty result comes from the unclamped sum. A drop from 10 by 12 (sum -2) is clamped to
    // the minimum and returns true. A further spend while already at the minimum also returns
    // true, even though the value does not change and no notification is sent.
    bool empty = v <= gc::kManaMin;
    float after = v >= gc::kManaMax ? gc::kManaMax : empty ? gc::kManaMin : v;
    // Observers are notified only on a real change, so gains made at the maximum stay silent.
    if (after != before) {
        mana_.Set(after);
        mana_.Notify();
    }
    return empty;
}

bool Scoring::SpendTapMana() {
    const Balance& balance = Balance::Instance();
    // A tap in the red zone is priced with its own balance value. The red zone is checked against
    // the reserve before the spend.
    if (level_.HasMana() && mana_.Get() <= gc::kRedZoneMana)
        return AddMana(-static_cast<float>(balance.manaPerMonsterTapInRedZone));
    return AddMana(-static_cast<float>(balance.manaPerMonsterTap));
}

bool Scoring::UseManaPoints(int amount) {
    LevelHost* host = level_.Services().host;
    // Without a host, or with endless mana, no wallet is charged and the mana is still added. The
    // wallet animation runs from the old balance to the balance after the payment, before the host
    // takes the points.
    if (host && !host->HasEndlessMana()) {
        const int wallet = host->ManaPoints();
        if (LevelHud* hud = level_.Hud())
            hud->AnimateWallet(wallet, wallet - amount);
        host->TakeManaPoints(amount);
    }
    // Returns true only if the reserve is still at or below the minimum after the gain.
    return AddMana(static_cast<float>(amount));
}

void Scoring::ShowMana(float mana, LevelTutorial* tutorial) {
    LevelHud* hud = level_.Hud();
    if (hud)
        hud->SetMana(mana);
    // The HUD value is updated on every call, but the zone's effects run only on a change of zone.
    // Since redZone_ starts false, a first call above the red zone plays no music, while a first
    // call inside it triggers the danger effects at once.
    const bool danger = mana <= gc::kRedZoneMana;
    if (danger == redZone_)
        return;
    redZone_ = danger;
    if (hud)
        hud->SetManaDanger(danger);
    const LevelServices& services = level_.Services();
    if (services.sounds)
        services.sounds->PlayMusic(danger ? kDangerTheme : kMainTheme);
    // Entering the zone shows the host's "mana_danger" hint. Leaving it tells a running tutorial,
    // and only then.
    if (danger) {
        if (services.host)
            services.host->ShowProfileHint("mana_danger");
    } else if (tutorial && tutorial->IsRunning()) {
        tutorial->Send("ManaNotDanger");
    }
}

} // namespace tarbell
