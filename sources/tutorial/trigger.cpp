/*
 * Decides, by the trigger's kind, whether a level event fires it. Named triggers never match here
 * and fire only through Name() when a word is sent.
 */
#include "tutorial/trigger.h"

namespace tarbell {

bool Trigger::Matches(const TutorialEvent& event) {
    switch (def_.kind) {
    case TriggerKind::StartLevel:
        return event.tapsMade == 0;
    case TriggerKind::FinishLevel:
        return event.levelEnded;
    case TriggerKind::PreviousHintHide:
    case TriggerKind::Any:
        return true;
    case TriggerKind::CollectMonster:
        if (!event.hasTap || event.monstersCollected <= 0)
            return false;
        // Without a Color any collected monster matches; with one, the colour of the first removed
        // shape must be equal to it.
        return !def_.colour || *def_.colour == event.firstRemovedColour;
    case TriggerKind::CreateMonster:
        return event.hasTap && event.monstersCreated > 0;
    case TriggerKind::ShapesCollectedForMonster:
        return event.hasTap && event.shapesGathered >= kShapesForMonster && event.lightnings == 0;
    case TriggerKind::AfterStepsCount:
        // Counts each call: with StepsCount 3 the third offer and every later one match, and 0 or
        // 1 matches the first offer. Only level events reach this count.
        return ++offered_ >= def_.stepsCount;
    case TriggerKind::ManaDanger:
        return event.hasMana && event.mana <= kTutorialManaDanger;
    case TriggerKind::Named:
        return false;
    }
    return false;
}

} // namespace tarbell
