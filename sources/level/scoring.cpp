// Scoring, combos and mana, and the births and collection of monsters.

#include "level/scoring.h"

#include "level/monster.h"
#include "level/shape.h"

#include "gameplay/balance.h"

#include <algorithm>
#include <cmath>

namespace {

namespace gc = gameplay_constants;

constexpr const char* kMainTheme = "data/music/main_theme";
constexpr const char* kDangerTheme = "data/music/danger_theme";

bool IsMonster(const Shape* shape) { return shape->Kind() == 1; }

} // namespace

void ScoringStateDeleter::operator()(ScoringState* state) const { delete state; }

ScoringState& Level::Scoring() {
    if (!scoring_)
        scoring_.reset(new ScoringState);
    return *scoring_;
}

const LevelEndResult& Level::EndResult() const {
    static const LevelEndResult playing;
    return scoring_ ? scoring_->result : playing;
}

int ManaButtonAmount(int wallet, float mana) {
    int amount = wallet < 15 ? wallet : 15;
    if (mana > 85.0f)
        amount = std::min(amount, 100 - static_cast<int>(mana));
    return std::max(amount, 0);
}

// ---- removing a group -------------------------------------------------------------------------

void Level::RemoveGroup(const std::vector<Shape*>& group, Shape* clicked) {
    ClickRecord& current = clickStats_.current;
    if (std::none_of(group.begin(), group.end(), IsMonster)) {
        auto counting = std::count_if(group.begin(), group.end(),
                                      [](const Shape* s) { return s->CountsForMonster(); });
        const int goal = parameters_.starCountGoal;
        if (counting >= parameters_.monsterGroupSize && (goal == 0 || CollectedMonsters() < goal)) {
            Shape* origin = clicked;
            if (!origin && !group.empty() && group.front()->IsKind(0))
                origin = group.front();
            if (origin) {
                BearMonster(*origin, group);
                ++current.monstersCreated;
            }
        }
    }
    if (!clicked)
        PlayCue("data/sounds/group_removed");
    if (LevelAchievements* achievements = Achievements())
        achievements->OnGroupRemoved(*this, group);

    float mana = 0;
    for (Shape* member : group) {
        ColouredShape* coloured = member->IsKind(0) ? member->AsColoured() : nullptr;
        if (!coloured)
            continue;
        coloured->RemoveInGroup(clickStats_);
        mana += coloured->ManaValue();
        if (IsMonster(member))
            mana += gc::kManaPerMonster;
    }
    AddMana(mana);

    const int points = Points(group);
    score_.Set(score_.Get() + points);
    score_.Notify();
    if (hud_ && !group.empty()) {
        kesto::Vector2f sum{0, 0};
        for (const Shape* member : group)
            sum = sum + member->Position();
        float n = static_cast<float>(group.size());
        hud_->ShowAddedScore({sum.x / n, sum.y / n}, points);
    }
}

int Level::Points(const std::vector<Shape*>& group) const {
    const int n = static_cast<int>(group.size());
    const int each = n < 5 ? gc::kPointsSmallGroup : n < 10 ? gc::kPointsMediumGroup : gc::kPointsLargeGroup;
    // Monsters swept up after the level has ended were rewarded already.
    const int monsters = IsEnded() ? 0 : static_cast<int>(std::count_if(group.begin(), group.end(), IsMonster));
    int points = n * each + gc::kPointsPerMonster * monsters;
    // A run of clicks that each removed monsters multiplies the points.
    const int now = clickStats_.current.monstersRemoved;
    if (monsters > 0 && now > 0) {
        int multiplier = now;
        for (const ClickRecord& record : clickStats_.history) {
            if (record.monstersRemoved == 0)
                break;
            multiplier += record.monstersRemoved;
        }
        points *= multiplier;
    }
    return points;
}

// ---- monsters ---------------------------------------------------------------------------------

Monster* Level::BearMonster(Shape& origin, const std::vector<Shape*>& group) {
    auto made = std::make_unique<Monster>(context_, kesto::Atom(), origin.Colour(),
                                          ShapePose{origin.Position(), origin.get_angle()});
    if (SceneRoot())
        made->set_root_node(*SceneRoot());
    auto& monster = static_cast<Monster&>(AddShape(std::move(made)));
    if (Services().host)
        Services().host->OnMonsterBorn(origin.Position());
    // The members fly into the newborn as they die.
    for (Shape* member : group)
        member->SetEvolveTarget(monster.Sprite());
    return &monster;
}

int Level::CollectedMonsters() const { return hud_ ? hud_->CollectedMonsters() : 0; }

bool Level::MonstersBarEnabled() const { return parameters_.starCountGoal != 0 && hud_; }

void Level::CollectMonster(Monster& monster) {
    if (!hud_)
        return;
    const int colour = monster.Colour();
    hud_->CollectMonster(colour, monster.ReleaseSprite());
    if (LevelAchievements* achievements = Achievements())
        achievements->OnMonsterCollected(*this, monster);
}

// ---- mana -------------------------------------------------------------------------------------

void Level::AddMana(float delta) {
    if (!HasMana())
        return;
    if (delta < 0 && Services().host && Services().host->HasEndlessMana())
        return;
    float before = mana_.Get();
    float v = before + delta;
    bool empty = v <= gc::kManaMin;
    float after = v >= gc::kManaMax ? gc::kManaMax : empty ? gc::kManaMin : v;
    if (after != before) {
        mana_.Set(after);
        mana_.Notify();
    }
    if (empty)
        Lose(LevelEndReason::OutOfMana);
}

void Level::SpendTapMana() {
    const Balance& balance = Balance::Instance();
    if (HasMana() && mana_.Get() <= gc::kRedZoneMana)
        AddMana(-static_cast<float>(balance.manaPerMonsterTapInRedZone));
    else
        AddMana(-static_cast<float>(balance.manaPerMonsterTap));
}

void Level::UseManaPoints(int amount) {
    LevelHost* host = Services().host;
    if (host && !host->HasEndlessMana()) {
        const int wallet = host->ManaPoints();
        if (hud_)
            hud_->AnimateWallet(wallet, wallet - amount);
        host->TakeManaPoints(amount);
    }
    AddMana(static_cast<float>(amount));
}

void Level::ShowMana(float mana) {
    if (hud_)
        hud_->SetMana(mana);
    const bool danger = mana <= gc::kRedZoneMana;
    ScoringState& state = Scoring();
    if (danger == state.redZone)
        return;
    state.redZone = danger;
    if (hud_)
        hud_->SetManaDanger(danger);
    if (Services().sounds)
        Services().sounds->PlayMusic(danger ? kDangerTheme : kMainTheme);
    if (danger) {
        if (Services().host)
            Services().host->ShowProfileHint("mana_danger");
    } else if (activeHint_ && activeHint_->IsRunning()) {
        activeHint_->Send("ManaNotDanger");
    }
}
