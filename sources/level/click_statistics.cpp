#include "level/click_statistics.h"

#include "level/level.h"
#include "level/shape.h"

#include <algorithm>

void ClickStatistics::Record(const Shape& shape) {
    ShapeSnapshot snapshot;
    snapshot.kind = shape.Kind();
    snapshot.colour = shape.IsKind(0) ? shape.Colour() : -1;
    snapshot.x = shape.X();
    snapshot.y = shape.Y();
    if (auto* coloured = const_cast<Shape&>(shape).AsColoured()) {
        snapshot.wasIce = coloured->IsIce();
        snapshot.wasBubble = coloured->IsBubble();
    }
    current.removed.push_back(snapshot);
}

int ClickStatistics::CurrentCombo() const {
    if (current.monstersRemoved <= 0)
        return 1;
    int combo = current.monstersRemoved;
    for (const ClickRecord& record : history) {
        if (record.monstersRemoved <= 0)
            break;
        combo += record.monstersRemoved;
    }
    return combo;
}

void ClickStatistics::FinishClick() {
    int combo = CurrentCombo();
    bestCombo = std::max(bestCombo, combo);
    if (combo > 1 && level->Hud())
        level->Hud()->ShowCombo({current.clickX, current.clickY}, combo);
    level->OnClickFinished(*this);
    history.push_front(std::move(current));
    current = ClickRecord();
}
