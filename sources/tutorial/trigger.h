#pragma once
// What makes a tutorial hint appear or go: triggers, and the level events
// they are offered.
//
// A trigger is written as an element with a "Value" word. The words of
// TriggerKind match level events by what the event says; any other word
// never matches a level event and fires only when the game sends that word
// by name ("OnClickBottle", "ManaNotDanger").

#include "kesto/atom.h"
#include "kesto/enum_table.h"

#include <optional>
#include <string>

namespace tarbell {

enum class TriggerKind {
    StartLevel,                // no tap has been made in the level yet
    FinishLevel,               // the level has ended
    PreviousHintHide,          // always
    Any,                       // always
    CollectMonster,            // the tap collected a monster (of Color, when given)
    CreateMonster,             // the tap made a monster
    ShapesCollectedForMonster, // the tap gathered 5 shapes toward a monster, no lightning
    AfterStepsCount,           // the StepsCount-th event offered to it and every later one
    ManaDanger,                // the level has mana and it is 15 or less
    Named,                     // any other word: only by name
};

inline constexpr kesto::EnumWord<TriggerKind> kTriggerWords[]{
    {"StartLevel", TriggerKind::StartLevel},
    {"FinishLevel", TriggerKind::FinishLevel},
    {"PreviousHintHide", TriggerKind::PreviousHintHide},
    {"Any", TriggerKind::Any},
    {"CollectMonster", TriggerKind::CollectMonster},
    {"CreateMonster", TriggerKind::CreateMonster},
    {"ShapesCollectedForMonster", TriggerKind::ShapesCollectedForMonster},
    {"AfterStepsCount", TriggerKind::AfterStepsCount},
    {"ManaDanger", TriggerKind::ManaDanger},
};
inline constexpr kesto::EnumTable<TriggerKind> kTriggerKinds{"trigger", kTriggerWords};

// Mana at or below this is in danger (the HUD's red zone).
inline constexpr float kTutorialManaDanger = 15.0f;
// Shapes a tap must gather toward a monster.
inline constexpr int kShapesForMonster = 5;

struct TriggerDef {
    std::string word; // the "Value" as written
    TriggerKind kind = TriggerKind::Named;
    std::optional<int> colour; // CollectMonster's "Color"
    int stepsCount = 0;        // AfterStepsCount's "StepsCount"
};

// What the level tells its tutorial: the level's state and, after a tap,
// what that tap did. Filled by the level's adapter (level_tutorial.h).
struct TutorialEvent {
    int tapsMade = 0;            // taps that removed shapes so far, this one included
    bool hasTap = false;         // the event reports a tap that removed shapes
    int monstersCollected = 0;   // monsters the tap removed
    int monstersCreated = 0;     // monsters the tap made
    int shapesGathered = 0;      // non-monster shapes of a colour the tap removed
    int lightnings = 0;          // lightning shapes the tap fired
    int firstRemovedColour = -1; // colour index of the first shape removed; -1 for none
    bool levelEnded = false;
    bool hasMana = false; // the level counts mana at all
    float mana = 0;
};

class Trigger {
public:
    explicit Trigger(TriggerDef def) : def_(std::move(def)), name_(def_.word) {}

    // Offers a level event. AfterStepsCount counts every event offered.
    bool Matches(const TutorialEvent& event);
    // The word it fires by when the game sends a name.
    kesto::Atom Name() const { return name_; }
    TriggerKind Kind() const { return def_.kind; }

private:
    TriggerDef def_;
    kesto::Atom name_;
    int offered_ = 0;
};

} // namespace tarbell
