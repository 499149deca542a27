// The level's end: winning and losing, the end sequences, the report.

#include "level/level_end.h"

#include "kesto/enum_table.h"

#include "level/monster.h"
#include "level/scoring.h"
#include "level/shape.h"

#include "meta/level_manager.h"

#include "game/animation/animation_player.h"
#include "game/animation/group_animation.h"

#include <algorithm>

namespace timing = level_end_timing;

namespace {

constexpr kesto::EnumWord<LevelEndReason> kReasonWords[]{
    {"none", LevelEndReason::None},           {"goalReached", LevelEndReason::GoalReached},
    {"outOfMana", LevelEndReason::OutOfMana}, {"noMoves", LevelEndReason::NoMoves},
    {"monsterLost", LevelEndReason::MonsterLost}, {"other", LevelEndReason::Other},
};
constexpr kesto::EnumTable<LevelEndReason> kReasons{"end reason", kReasonWords};

} // namespace

std::string_view LevelEndReasonName(LevelEndReason reason) {
    std::string_view name = kReasons.write(reason);
    return name.empty() ? "none" : name;
}

void Level::Lose(LevelEndReason reason) {
    if (IsEnded())
        return;
    Scoring().result.reason = reason;
    Lose();
}

void Level::Lose() {
    if (IsEnded())
        return;
    inputEnabled_ = false;
    context_.SetEnded();
    lost_ = true;
    LevelEndResult& result = Scoring().result;
    if (result.reason == LevelEndReason::None)
        result.reason = LevelEndReason::Other;
    result.won = false;
    result.scoreAtEnd = score_.Get();
    if (activeHint_)
        activeHint_->Finish();
    if (LevelAchievements* achievements = Achievements())
        achievements->OnLevelEnded(*this, false);
    PlayCue("data/sounds/level_lost");
    PlayEndSequence(false);
}

void Level::Win() {
    if (IsEnded())
        return;
    inputEnabled_ = false;
    context_.SetEnded();
    LevelEndResult& result = Scoring().result;
    result.reason = LevelEndReason::GoalReached;
    result.won = true;
    result.scoreAtEnd = score_.Get();
    if (activeHint_)
        activeHint_->Finish();
    if (LevelAchievements* achievements = Achievements())
        achievements->OnLevelEnded(*this, true);
    PlayCue("data/sounds/level_complete");
    PlayEndSequence(true);
}

void Level::PlayEndSequence(bool won) {
    auto sequence = std::make_unique<SequenceAnimation>();
    sequence->Append(std::make_unique<WaitAnimation>(timing::kFirstPause));
    if (hud_)
        sequence->Append(hud_->EndLabelStep(won));
    if (won) {
        // Counted now; each step looks the field up again as it comes.
        auto monsters = std::count_if(shapes_.begin(), shapes_.end(),
                                      [](const auto& s) { return s->Kind() == 1 && !s->IsDead(); });
        for (std::size_t i = 0; i < static_cast<std::size_t>(monsters); ++i)
            sequence->Append(std::make_unique<ActionStep>(timing::kMonsterBonusStep,
                                                          [this, i] { RewardLivingMonster(i); }));
        sequence->Append(std::make_unique<WaitAnimation>(timing::kPauseBeforeSweep));
        auto living = std::count_if(shapes_.begin(), shapes_.end(), [](const auto& s) { return !s->IsDead(); });
        for (long i = 0; i < living; ++i)
            sequence->Append(std::make_unique<ActionStep>(timing::kSweepStep, [this] { SweepHighestGroup(); }));
    } else {
        sequence->Append(std::make_unique<WaitAnimation>(timing::kLostLastPause));
    }
    sequence->SetFinishedCallback([this, won](BaseAnimation&) { ReportEnd(won); });
    Animations().Play(won ? kFinishAnimationGroup : kGameoverAnimationGroup, std::move(sequence));
}

void Level::RewardLivingMonster(std::size_t index) {
    std::size_t seen = 0;
    for (const auto& shape : shapes_) {
        if (shape->Kind() != 1 || shape->IsDead())
            continue;
        if (seen++ != index)
            continue;
        if (hud_)
            hud_->ShowBonus(shape->Position(), timing::kBonusPerMonster);
        score_.Set(score_.Get() + timing::kBonusPerMonster);
        score_.Notify();
        return;
    }
}

void Level::SweepHighestGroup() {
    Shape* highest = nullptr;
    for (const auto& shape : shapes_)
        if (!shape->IsDead() && shape->IsKind(0) && (!highest || shape->Y() > highest->Y()))
            highest = shape.get();
    if (highest)
        RemoveGroup(FindGroup(*links_, *highest), nullptr);
}

void Level::ReportEnd(bool won) {
    LevelEndResult& result = Scoring().result;
    if (result.reported)
        return;
    result.reported = true;
    const int score = score_.Get();
    result.endBonus = score - result.scoreAtEnd;
    if (LevelManager* catalogue = Services().catalogue) {
        LevelProfile& record = catalogue->GetLevelProfile(entry_.number, entry_.mode);
        std::vector<bool> lockedBefore;
        for (const LevelProfile& level : catalogue->Levels())
            lockedBefore.push_back(level.locked);
        result.recorded = catalogue->RecordLevelEnd(record, score, won);
        result.bestScore = record.bestScore;
        auto levels = catalogue->Levels();
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (lockedBefore[i] && !levels[i].locked)
                result.unlocked.push_back(levels[i].number);
        if (const LevelProfile* next = catalogue->NextLevel(record))
            result.nextLevel = next->number;
    }
    if (Services().host)
        Services().host->OnLevelEndReport(*this, score, won);
}
