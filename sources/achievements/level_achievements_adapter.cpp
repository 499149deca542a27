/*
 * Turns level events into calls on the achievement collection. View snapshots the level into an
 * AchievementLevel, and Report converts the click statistics into steps. The per-frame watchers
 * derive events the level does not raise: WatchRocks compares the gray rocks outside the field
 * against the previous frame, and WatchFish diffs the level's eaten counters and reports each live
 * monster's distance to each fish mouth. OnLevelStarted must run first, because it resets the
 * per-level state and the eaten baselines.
 */
#include "achievements/level_achievements_adapter.h"

#include "level/click_statistics.h"
#include "level/level.h"
#include "level/link_graph.h"
#include "level/monster.h"
#include "level/shape.h"
#include "level/shape_kinds.h"
#include "meta/level_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarbell {

namespace {

// Kind codes compared against Shape::Kind() when picking out monsters and gray rocks.
constexpr int kMonsterKind = 1;
constexpr int kGrayRockKind = 4;

// Copies one click record into a rules step: monsters removed, lightning strikes, and for each
// removed shape its kind, colour and whether it was ice.
TapStep Step(const ClickRecord& record) {
    TapStep step;
    // Monsters removed by the click: the ones it collected, as far as the
    // rules go (a full monsters bar still counts them for streaks).
    step.monstersCollected = record.monstersRemoved;
    step.lightningStrikes = record.lightnings;
    step.removed.reserve(record.removed.size());
    for (const ShapeSnapshot& shape : record.removed)
        step.removed.push_back({shape.kind, shape.colour, shape.wasIce});
    return step;
}

// Scans every link; true when the shape is either end of any link.
bool HeldByLink(const Level& level, const Shape& shape) {
    const auto& links = level.Links().Links();
    return std::any_of(links.begin(), links.end(), [&](const auto& link) {
        return link->first == &shape || link->second == &shape;
    });
}

} // namespace

// Builds a fresh view on each call, so mana, score, elapsed time and monsters on the field are
// read at the moment of the call. bestScore keeps its default when there is no catalogue or no
// profile entry for this level, and zenBestSum is set only when there is a catalogue.
AchievementLevel AchievementsAdapter::View(const Level& level) const {
    AchievementLevel view;
    const LevelParameters& parameters = level.Parameters();
    view.background = static_cast<LevelBackground>(parameters.backgroundType);
    view.disableAchievements = parameters.disableAchievements;
    view.hasMana = level.HasMana();
    view.mana = level.Mana().Get();
    view.score = level.Score().Get();
    view.elapsed = level.PlayTime();
    const LevelCatalogueEntry& entry = level.Entry();
    view.number = entry.number;
    view.mode = entry.mode;
    view.fileName = entry.fileName;
    if (const LevelManager* catalogue = level.Services().catalogue) {
        view.zenBestSum = catalogue->ModeTotal(GameMode::Zen);
        if (catalogue->Exists(entry.number, entry.mode))
            view.bestScore = catalogue->GetLevelProfile(entry.number, entry.mode).bestScore;
    }
    // A level without a water level reports 0.
    view.waterLevel = parameters.waterLevel ? *parameters.waterLevel : 0.0f;
    view.ended = level.IsEnded();
    view.lost = level.IsLost();
    // Only live monsters are counted; dead ones still in the shape list are skipped.
    for (const auto& shape : level.Shapes())
        if (shape->Kind() == kMonsterKind && !shape->IsDead())
            ++view.monstersOnField;
    view.hasMonstersBar = level.MonstersBarEnabled();
    view.goal = parameters.starCountGoal;
    view.collected = level.CollectedMonsters();
    view.collectedColours = collectedColours_;
    return view;
}

AchievementReport AchievementsAdapter::Report(const ClickStatistics& stats) {
    AchievementReport report;
    report.current = Step(stats.current);
    report.preceding.reserve(stats.history.size());
    for (const ClickRecord& record : stats.history)
        report.preceding.push_back(Step(record));
    return report;
}

// Baselines the eaten counters at their current values, so the first WatchFish reports only what
// the fish swallow after the start.
void AchievementsAdapter::OnLevelStarted(Level& level) {
    collectedColours_.clear();
    rocksOutside_.clear();
    shapesEaten_ = level.Specials().shapesEaten;
    monstersEaten_ = level.Specials().monstersEaten;
    collection_.StartLevel(View(level));
}

void AchievementsAdapter::OnFrame(Level& level, float dt) {
    // The frame is started before the watchers report, and Update runs last with a view taken
    // after them.
    collection_.LevelFrameStarted();
    WatchRocks(level);
    WatchFish(level);
    collection_.Update(View(level), dt);
}

// Example: rock 7 was outside at height 30 last frame. If it is now dead and outside, it is
// reported at its current height and erased so the trailing loop skips it. If it is alive, it is
// erased (and kept in the new map when still outside). If it is no longer in the shape list, it
// stays in the map and the trailing loop reports it at 30. A rock that dies outside without having
// been outside last frame is not reported.
void AchievementsAdapter::WatchRocks(const Level& level) {
    const float water = level.Parameters().waterLevel ? *level.Parameters().waterLevel : 0.0f;
    std::map<int, float> outside;
    for (const auto& shape : level.Shapes()) {
        if (shape->Kind() != kGrayRockKind)
            continue;
        if (shape->IsDead()) {
            if (rocksOutside_.count(shape->Serial()) && shape->IsOutside())
                collection_.RockLeftField(shape->Y() <= water);
            rocksOutside_.erase(shape->Serial());
            continue;
        }
        if (shape->IsOutside())
            outside[shape->Serial()] = shape->Y();
        rocksOutside_.erase(shape->Serial());
    }
    // Rocks outside last frame and gone now left the field.
    for (const auto& [serial, y] : rocksOutside_)
        collection_.RockLeftField(y <= water);
    rocksOutside_ = std::move(outside);
}

void AchievementsAdapter::WatchFish(Level& level) {
    const FishAndLightning& specials = level.Specials();
    // Example: the counters go from 5 shapes and 2 monsters to 8 and 3, so monsters is 1 and
    // others is (8 - 5) - 1 = 2: one FishSwallowed(true) call and two FishSwallowed(false) calls.
    const int monsters = specials.monstersEaten - monstersEaten_;
    const int others = (specials.shapesEaten - shapesEaten_) - monsters;
    for (int i = 0; i < monsters; ++i)
        collection_.FishSwallowed(true);
    for (int i = 0; i < others; ++i)
        collection_.FishSwallowed(false);
    monstersEaten_ = specials.monstersEaten;
    shapesEaten_ = specials.shapesEaten;

    // Every fish reports every live monster every frame, whatever the distance; the serial serves
    // as the monster's stable identity.
    for (const auto& fish : specials.fishes) {
        const kesto::Vector2f mouth = fish->Mouth();
        for (const auto& shape : level.Shapes()) {
            if (shape->Kind() != kMonsterKind || shape->IsDead())
                continue;
            const float distance = std::hypot(shape->X() - mouth.x, shape->Y() - mouth.y);
            collection_.MonsterNearFish(static_cast<std::uintptr_t>(shape->Serial()), distance,
                                        level.Scale());
        }
    }
}

void AchievementsAdapter::OnClickFinished(Level& level, const ClickStatistics& stats) {
    // Clicks that removed nothing produce no Removal call.
    if (stats.current.removed.empty())
        return;
    collection_.Removal(View(level), Report(stats));
}

void AchievementsAdapter::OnLevelEnded(Level& level, bool) {
    collection_.EndLevel(View(level));
}

void AchievementsAdapter::OnGroupRemoved(Level&, const std::vector<Shape*>& group) {
    // Both calls come from the same group: GroupSelected gets its size, then GroupRemoved gets the
    // number of monsters in it.
    collection_.GroupSelected(static_cast<int>(group.size()));
    const auto monsters = std::count_if(group.begin(), group.end(), [](const Shape* shape) {
        return shape->Kind() == kMonsterKind;
    });
    collection_.GroupRemoved(static_cast<int>(monsters));
}

void AchievementsAdapter::OnMonsterCollected(Level&, const Monster& monster) {
    // Colours are appended in collection order, and View copies the whole list each time.
    collectedColours_.push_back(monster.Colour());
    collection_.MonsterCollected(static_cast<std::uintptr_t>(monster.Serial()));
}

void AchievementsAdapter::OnMonsterDied(Level& level, const Monster& monster) {
    // Monsters that die inside the field are ignored.
    if (!monster.IsOutside())
        return;
    const float water = level.Parameters().waterLevel ? *level.Parameters().waterLevel : 0.0f;
    // The top of the field as the outside test sees it: below the mana bar's
    // band when the level has mana.
    const kesto::Rectf& field = level.Parameters().fieldRect;
    const float band = level.HasMana() ? 75.0f * level.Scale() : 0.0f;
    // Example: with field bottom 0, height 600 and scale 1 on a level with mana, top is 525, so a
    // monster dying at y 540 counts as leaving above the top.
    const float top = field.bottom + field.height - band;
    collection_.MonsterLeftField(monster.Y() <= water, HeldByLink(level, monster),
                                 monster.Y() > top);
}

void AchievementsAdapter::OnLargeUnderwaterRemoval(Level&, int) {}

} // namespace tarbell
