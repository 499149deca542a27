// The level's end: the result, the end sequences, the catalogue's record.

#include "level/level_end.h"

#include "game/animation/animation_player.h"
#include "game/animation/group_animation.h"
#include "kesto/enum_table.h"
#include "level/level_context.h"
#include "level/link_graph.h"
#include "level/scoring.h"
#include "level/shape.h"
#include "meta/level_manager.h"

#include <algorithm>

namespace tarbell {

namespace timing = level_end_timing;

namespace {

constexpr kesto::EnumWord<LevelEndReason> kReasonWords[]{
    {"none", LevelEndReason::None},
    {"goalReached", LevelEndReason::GoalReached},
    {"outOfMana", LevelEndReason::OutOfMana},
    {"noMoves", LevelEndReason::NoMoves},
    {"monsterLost", LevelEndReason::MonsterLost},
    {"other", LevelEndReason::Other},
};
constexpr kesto::EnumTable<LevelEndReason> kReasons{"end reason", kReasonWords};

} // namespace

// An empty word from the table is reported as "none".
std::string_view LevelEndReasonName(LevelEndReason reason) {
    std::string_view name = kReasons.write(reason);
    return name.empty() ? "none" : name;
}

// The context's ended flag guards this, so only the first Win or Lose sets the result. A win
// always records GoalReached and overwrites any reason given before. A loss keeps a reason set
// through SetReason, otherwise it records Other. The score is kept now so that Record can measure
// what the sequence adds.
bool LevelEnding::End(bool won) {
    if (level_.IsEnded())
        return false;
    level_.SetEnded();
    lost_ = !won;
    if (won)
        result_.reason = LevelEndReason::GoalReached;
    else if (result_.reason == LevelEndReason::None)
        result_.reason = LevelEndReason::Other;
    result_.won = won;
    result_.scoreAtEnd = scoring_.Score().Get();
    return true;
}

void LevelEnding::PlaySequence(bool won, std::function<void()> finished) {
    const auto& shapes = level_.Shapes();
    auto sequence = std::make_unique<game::SequenceAnimation>();
    sequence->Append(std::make_unique<game::WaitAnimation>(timing::kFirstPause));
    if (LevelHud* hud = level_.Hud())
        sequence->Append(hud->EndLabelStep(won));
    if (won) {
        // Counted now; each step looks the field up again as it comes.
        auto monsters = std::count_if(shapes.begin(), shapes.end(),
                                      [](const auto& s) { return s->Kind() == 1 && !s->IsDead(); });
        for (std::size_t i = 0; i < static_cast<std::size_t>(monsters); ++i)
            sequence->Append(std::make_unique<ActionStep>(timing::kMonsterBonusStep,
                                                          [this, i] { RewardLivingMonster(i); }));
        sequence->Append(std::make_unique<game::WaitAnimation>(timing::kPauseBeforeSweep));
        // One sweep step per living shape of any kind is an upper bound on the groups left. Steps
        // that find no living kind-0 shape do nothing.
        auto living =
            std::count_if(shapes.begin(), shapes.end(), [](const auto& s) { return !s->IsDead(); });
        for (long i = 0; i < living; ++i)
            sequence->Append(
                std::make_unique<ActionStep>(timing::kSweepStep, [this] { SweepHighestGroup(); }));
    } else {
        sequence->Append(std::make_unique<game::WaitAnimation>(timing::kLostLastPause));
    }
    // finished is moved into the callback and runs once the whole sequence has played.
    sequence->SetFinishedCallback(
        [finished = std::move(finished)](game::BaseAnimation&) { finished(); });
    level_.Animations().Play(won ? kFinishAnimationGroup : kGameoverAnimationGroup,
                             std::move(sequence));
}

// The living kind-1 shapes are walked in creation order and only the index-th is rewarded. If
// fewer remain than were counted when the sequence was built (index 2 with two left), the step
// adds nothing.
void LevelEnding::RewardLivingMonster(std::size_t index) {
    std::size_t seen = 0;
    for (const auto& shape : level_.Shapes()) {
        if (shape->Kind() != 1 || shape->IsDead())
            continue;
        if (seen++ != index)
            continue;
        if (LevelHud* hud = level_.Hud())
            hud->ShowBonus(shape->Position(), timing::kBonusPerMonster);
        scoring_.AddPoints(timing::kBonusPerMonster);
        return;
    }
}

// The strict comparison keeps the earliest-created shape among equal heights. Its group leaves
// through RemoveStruckGroup, as a bolt's would.
void LevelEnding::SweepHighestGroup() {
    Shape* highest = nullptr;
    for (const auto& shape : level_.Shapes())
        if (!shape->IsDead() && shape->IsKind(0) && (!highest || shape->Y() > highest->Y()))
            highest = shape.get();
    if (highest)
        level_.Events().RemoveStruckGroup(FindGroup(level_.Links(), *highest));
}

// Runs once. endBonus is the score gained since End: 1200 at the end and 1800 now gives 600.
bool LevelEnding::Record(LevelManager* catalogue, int number, GameMode mode, bool won) {
    if (result_.reported)
        return false;
    result_.reported = true;
    const int score = scoring_.Score().Get();
    result_.endBonus = score - result_.scoreAtEnd;
    if (catalogue) {
        LevelProfile& record = catalogue->GetLevelProfile(number, mode);
        // The locked flags are copied before RecordLevelEnd, so that comparing them with the list
        // afterwards finds the levels this end opened. The index match assumes Levels() keeps its
        // order and length.
        std::vector<bool> lockedBefore;
        for (const LevelProfile& level : catalogue->Levels())
            lockedBefore.push_back(level.locked);
        result_.recorded = catalogue->RecordLevelEnd(record, score, won);
        result_.bestScore = record.bestScore;
        auto levels = catalogue->Levels();
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (lockedBefore[i] && !levels[i].locked)
                result_.unlocked.push_back(levels[i].number);
        // nextLevel stays 0 when there is no next level or no catalogue.
        if (const LevelProfile* next = catalogue->NextLevel(record))
            result_.nextLevel = next->number;
    }
    return true;
}

} // namespace tarbell
