#pragma once
// A player that follows a script: steps a play session one frame at a time
// and clicks where the script decides, after looking at the field. Tests
// use it to play a shipped level the way a person would ("the largest
// group of colour 2", "wait until a fish swims in", "a group holding a
// monster first"), where the session's own strategies click blindly at a
// fixed period.
//
// The player owns no level: the session does, and must outlive it.

#include "level/headless/play_session.h"

#include <functional>
#include <vector>

namespace tarbell {

class Shape;

// One group of linked shapes on the field that a click would remove.
struct FieldGroup {
    std::vector<Shape*> members;
    kesto::Vector2f at{0, 0}; // where to click: the first member's position
    int colour = -1;
    int monsters = 0;  // members of kind 1
    int ice = 0;       // frozen members
    int lightning = 0; // members of kind 5
    int Size() const { return static_cast<int>(members.size()); }
};

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(PlaySession& session, double dt = 1.0 / 60.0)
        : session_(session), dt_(dt) {}

    Level& GetLevel() { return session_.GetLevel(); }
    const Level& GetLevel() const { return session_.GetLevel(); }
    double Time() const { return time_; }
    int Clicks() const { return clicks_; }

    // One frame.
    void Step();
    // Frames for that long, or until the level ends.
    void Wait(double seconds);
    // Frames until the condition holds (true) or the time runs out or the
    // level ends (false). The condition is asked before every frame.
    bool WaitUntil(const std::function<bool()>& condition, double seconds);

    // The groups a click removes now: at least the level's smallest group,
    // ordered by size, largest first (ties: creation order).
    std::vector<FieldGroup> Groups() const;
    // The first group the filter accepts, if any.
    std::optional<FieldGroup> FindGroup(const std::function<bool(const FieldGroup&)>& filter) const;

    // Clicks at a field position now (when the level takes input).
    // Returns whether the click was taken.
    bool ClickAt(kesto::Vector2f at);
    bool Click(const FieldGroup& group) { return ClickAt(group.at); }

    // Clicks every `every` seconds the group `choose` picks (nothing: no
    // click that time), until the level ends, `stop` holds, or the time
    // runs out. Returns whether `stop` held.
    using Chooser = std::function<std::optional<FieldGroup>(const ScriptedPlayer&)>;
    bool PlayUntil(const Chooser& choose, const std::function<bool()>& stop, double seconds,
                   double every = 1.0);

private:
    PlaySession& session_;
    double dt_;
    double time_ = 0;
    int clicks_ = 0;
};

} // namespace tarbell
