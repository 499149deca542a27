#pragma once
// What each click did, kept for combos, sounds and the end window.

#include <deque>
#include <vector>

namespace tarbell {

// A removed shape as it was just before it died.
struct ShapeSnapshot {
    int kind = 0;
    int colour = -1; // -1 for shapes that do not answer as coloured
    float x = 0, y = 0;
    bool wasIce = false;
    bool wasBubble = false;
};

struct ClickRecord {
    int monstersRemoved = 0; // monsters removed by this click, collected or not
    int monstersCreated = 0;
    int powerUps = 0;        // bottles used
    int lightnings = 0;      // lightning shapes fired
    float clickX = 0, clickY = 0; // the clicked shape's position
    std::vector<ShapeSnapshot> removed;
};

struct ClickStatistics {
    // Appends a removed shape to the current record.
    void Record(const ShapeSnapshot& snapshot) { current.removed.push_back(snapshot); }
    // The combo the current record makes with the filed ones: 1 without
    // monsters, else the monsters of this click and of the unbroken run of
    // filed clicks that removed monsters.
    int CurrentCombo() const;
    // The current record's combo, kept as the best when it is.
    int KeepCombo();
    // The current record joins the history (newest first); a fresh one
    // starts.
    void File();
    // Clicks filed so far.
    int FinishedClicks() const { return static_cast<int>(history.size()); }

    std::deque<ClickRecord> history; // newest first
    int bestCombo = 0;
    ClickRecord current;
};

} // namespace tarbell
