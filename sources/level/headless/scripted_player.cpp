/*
 * Drives the session's level one frame at a time with a fixed dt and keeps its own clock of the
 * time played. Groups reads the field through the level's link graph to list the groups a click
 * would remove now. Wait, WaitUntil and PlayUntil all stop at a deadline or when the level ends.
 * PlayUntil mixes stepping with clicks that a chooser callback picks at a fixed period. Every
 * click goes through ClickAt, which refuses it while the level takes no input.
 */
#include "level/headless/scripted_player.h"

#include "level/link_graph.h"
#include "level/shape.h"

#include <algorithm>
#include <unordered_set>

namespace tarbell {

void ScriptedPlayer::Step() {
    GetLevel().Update(static_cast<float>(dt_));
    time_ += dt_;
}

void ScriptedPlayer::Wait(double seconds) {
    // Half a frame comes off the deadline so rounding in the sum of dt adds no stray frame: with
    // dt 1/60, Wait(1) stops after exactly 60 steps, even if 60 additions of dt land just below 1.
    const double until = time_ + seconds - dt_ / 2;
    while (time_ < until && !GetLevel().IsEnded())
        Step();
}

bool ScriptedPlayer::WaitUntil(const std::function<bool()>& condition, double seconds) {
    const double until = time_ + seconds - dt_ / 2;
    while (time_ < until && !GetLevel().IsEnded()) {
        if (condition())
            return true;
        Step();
    }
    // The condition is asked once more after the loop, so a condition met by the last frame or by
    // the level's end still counts as met.
    return condition();
}

std::vector<FieldGroup> ScriptedPlayer::Groups() const {
    const Level& level = GetLevel();
    const int minGroup = level.Parameters().minGroupSize;
    // Every member of a group found so far goes in here, even the members of groups too small to
    // keep, so each group is built only once, from its first live kind 0 shape in field order.
    std::unordered_set<const Shape*> seen;
    std::vector<FieldGroup> groups;
    for (const auto& shape : level.Shapes()) {
        if (shape->IsDead() || !shape->IsKind(0) || seen.contains(shape.get()))
            continue;
        FieldGroup group;
        group.members = tarbell::FindGroup(level.Links(), *shape);
        for (const Shape* member : group.members)
            seen.insert(member);
        if (group.Size() < minGroup)
            continue;
        group.at = shape->Position();
        group.colour = shape->Colour();
        for (Shape* member : group.members) {
            group.monsters += member->Kind() == 1;
            group.lightning += member->Kind() == 5;
            if (const ColouredShape* coloured = member->AsColoured())
                group.ice += coloured->IsIce();
        }
        groups.push_back(std::move(group));
    }
    // The stable sort keeps the field's order among groups of equal size.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const FieldGroup& a, const FieldGroup& b) { return a.Size() > b.Size(); });
    return groups;
}

std::optional<FieldGroup>
ScriptedPlayer::FindGroup(const std::function<bool(const FieldGroup&)>& filter) const {
    // The vector returned by Groups() lives until the loop ends, so the accepted group can be
    // moved out of it.
    for (FieldGroup& group : Groups())
        if (filter(group))
            return std::move(group);
    return std::nullopt;
}

bool ScriptedPlayer::ClickAt(kesto::Vector2f at) {
    Level& level = GetLevel();
    if (!level.IsInputEnabled() || level.IsEnded())
        return false;
    level.Click(at);
    ++clicks_;
    return true;
}

bool ScriptedPlayer::PlayUntil(const Chooser& choose, const std::function<bool()>& stop,
                               double seconds, double every) {
    const double until = time_ + seconds - dt_ / 2;
    double nextClick = time_ + every;
    while (time_ < until && !GetLevel().IsEnded()) {
        if (stop && stop())
            return true;
        // The click is due half a frame early, for the same rounding reason as the deadline.
        // nextClick moves on even when the chooser returns nothing, so a skipped turn waits a full
        // period and is not retried on the next frame.
        if (time_ >= nextClick - dt_ / 2) {
            nextClick += every;
            if (std::optional<FieldGroup> group = choose(*this))
                Click(*group);
        }
        Step();
    }
    // An empty stop function never holds, so the result is then always false.
    return stop && stop();
}

} // namespace tarbell
