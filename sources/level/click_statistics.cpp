#include "level/click_statistics.h"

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

int ClickStatistics::KeepCombo() {
    int combo = CurrentCombo();
    bestCombo = std::max(bestCombo, combo);
    return combo;
}

void ClickStatistics::File() {
    history.push_front(std::move(current));
    current = ClickRecord();
}
