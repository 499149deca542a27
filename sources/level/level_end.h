#pragma once
// The level's end: the sequences that play on the field once a level is
// won or lost, and the steps they are made of.
//
// Both sequences run on the level's animation player, so they advance with
// the frame and stop with the level. The lost level's sequence: a pause,
// the end label, a pause. The won level's: a pause, the end label, a bonus
// for every monster still on the field, a pause, then a sweep that removes
// the field's groups from the top down. When a sequence has finished the
// result goes to the catalogue (Record) and the level tells its host.

#include "game/animation/base_animation.h"

#include "meta/level_profile.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell {

class LevelContext;
class LevelManager;
class Scoring;

// Why a level ended.
enum class LevelEndReason {
    None,        // still playing
    GoalReached, // the monsters bar is full: won
    OutOfMana,   // mana fell to 0
    NoMoves,     // no group large enough to click for a while
    MonsterLost, // a night level lost a monster that was not collected
    Other,       // Lose() called without a reason
};
std::string_view LevelEndReasonName(LevelEndReason reason);

// What the end of a level did, filled in as it happens.
struct LevelEndResult {
    bool won = false;
    LevelEndReason reason = LevelEndReason::None;
    int scoreAtEnd = 0;        // the score when the level ended
    int endBonus = 0;          // what the end sequence added (monsters left, the final sweep)
    bool reported = false;     // the end sequence has finished and the host was told
    bool recorded = false;     // the catalogue took the score
    int bestScore = 0;         // the catalogue entry's best score after the end
    std::vector<int> unlocked; // numbers of the levels of its series this end opened
    int nextLevel = 0;         // the Standard level after this one; 0 when none
};

// Animation groups of the two sequences.
inline const std::string kFinishAnimationGroup = "FinishAnimation";
inline const std::string kGameoverAnimationGroup = "GameoverAnimation";

// Seconds the parts of the sequences take.
namespace level_end_timing {
constexpr float kFirstPause = 1.0f;
constexpr float kLostLastPause = 1.0f;
constexpr float kMonsterBonusStep = 0.5f;
constexpr float kPauseBeforeSweep = 1.0f;
constexpr float kSweepStep = 0.07f;
constexpr int kBonusPerMonster = 200;
} // namespace level_end_timing

// A step that does something as it starts and then waits its duration.
class ActionStep : public game::WaitAnimation {
public:
    ActionStep(float duration, std::function<void()> action)
        : game::WaitAnimation(duration), action_(std::move(action)) {}
    void OnStart() override {
        if (action_)
            action_();
    }

private:
    std::function<void()> action_;
};

// The level's end: its result, and the end sequences on the field.
class LevelEnding {
public:
    LevelEnding(LevelContext& level, Scoring& scoring) : level_(level), scoring_(scoring) {}
    LevelEnding(const LevelEnding&) = delete;
    LevelEnding& operator=(const LevelEnding&) = delete;

    const LevelEndResult& Result() const { return result_; }
    bool IsLost() const { return lost_; }
    // Why the level is about to be lost; the first call to End keeps it.
    void SetReason(LevelEndReason reason) { result_.reason = reason; }
    // Ends the level once, with the score it has now: true when this call
    // ended it, false when it had ended already.
    bool End(bool won);
    // Plays the won or lost level's sequence on the animation player;
    // finished runs once it has played.
    void PlaySequence(bool won, std::function<void()> finished);
    // The result goes to the catalogue (may be null) entry of that number
    // and mode. False when it was reported before.
    bool Record(LevelManager* catalogue, int number, GameMode mode, bool won);

private:
    // One step of the won level's sequence: the bonus of the i-th living
    // monster, and the removal of the highest group.
    void RewardLivingMonster(std::size_t index);
    void SweepHighestGroup();

    LevelContext& level_;
    Scoring& scoring_;
    LevelEndResult result_;
    bool lost_ = false;
};

} // namespace tarbell
