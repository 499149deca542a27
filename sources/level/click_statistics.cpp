/*
 * Keeps one record per click and a history of filed records, newest first. Record adds to the
 * current click, and KeepCombo should run before File, because File replaces the current record
 * with an empty one.
 */
#include "level/click_statistics.h"

#include <algorithm>

namespace tarbell {

int ClickStatistics::CurrentCombo() const {
    if (current.monstersRemoved <= 0)
        return 1;
    int combo = current.monstersRemoved;
    // History 3, 1, 0, 5 and current 2 give 2+3+1 = 6: the walk stops at the first filed click
    // without monsters.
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

} // namespace tarbell
