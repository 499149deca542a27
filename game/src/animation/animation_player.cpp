/*
 * Runs every live animation step once per frame and caches loaded animation resources.
 * AnimationPlayer keeps one entry list per target key, and index_ maps each key to its list. Each
 * (target, group) pair holds at most one step, so Play replaces a step by group name and Stop
 * removes it. Advance starts, steps and retires steps from a snapshot, so callbacks may change the
 * lists mid-frame. Steps removed while a frame runs wait in graveyard_ until the outermost Advance
 * returns, and SharedAnimations loads each named file under data/ once and hands out copies.
 */
#include "game/animation/animation_player.h"

#include "kesto/animate/animation.h"
#include "kesto/gluck.h"

#include <utility>

namespace game {

// ---- AnimationPlayer ------------------------------------------------------------

AnimationPlayer::AnimationPlayer() = default;

AnimationPlayer::~AnimationPlayer() {
    // Cleared first so that Clear destroys every step at once instead of parking it in the
    // graveyard.
    advancing_ = false;
    Clear();
}

AnimationPlayer& AnimationPlayer::Instance() {
    static AnimationPlayer player;
    return player;
}

// Outside Advance the step is destroyed when this returns.
void AnimationPlayer::Dispose(std::unique_ptr<BaseAnimation> step) {
    // A step may be stopped from inside its own callback: keep it alive until
    // the frame's work is done.
    if (advancing_)
        graveyard_.push_back(std::move(step));
}

// index_ holds iterators into targets_, so the key leaves index_ together with its list; the two
// always change as a pair.
void AnimationPlayer::RemoveTarget(Targets::iterator it) {
    index_.erase(it->key);
    targets_.erase(it);
}

// A null step is ignored. The step is filed under its Target() key, which is null for steps
// without a node. If its group already plays on that target, the new step takes the old one's
// place and keeps its position; otherwise it is appended and runs after the target's existing
// steps.
void AnimationPlayer::Play(const std::string& group, std::unique_ptr<BaseAnimation> step) {
    if (!step)
        return;
    const void* key = step->Target();
    auto found = index_.find(key);
    if (found == index_.end()) {
        targets_.push_back(TargetList{key, {}});
        // std::prev(end) names the list just pushed, and index_ stores that iterator.
        found = index_.emplace(key, std::prev(targets_.end())).first;
    }
    auto& entries = found->second->entries;
    for (auto& entry : entries)
        if (entry.group == group) {
            // std::exchange hands back the replaced step, which Dispose destroys or parks.
            Dispose(std::exchange(entry.step, std::move(step)));
            return;
        }
    entries.push_back(Entry{group, std::move(step)});
}

// Finds the step by address under key and returns its list and position. It returns false when the
// step was removed or replaced after the snapshot was taken.
bool AnimationPlayer::Locate(const void* key, const BaseAnimation* step, Targets::iterator& list,
                             std::size_t& index) {
    auto found = index_.find(key);
    if (found == index_.end())
        return false;
    auto& entries = found->second->entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].step.get() == step) {
            list = found->second;
            index = i;
            return true;
        }
    return false;
}

void AnimationPlayer::Advance(float dt) {
    // The flag is saved so that a nested Advance, called from a callback, leaves it set and does
    // not empty the graveyard under the outer call.
    bool outer = advancing_;
    advancing_ = true;
    // Work on a snapshot: callbacks may add, replace and stop steps. A step
    // that is gone by the time its turn comes is skipped; one added during
    // this frame waits for the next.
    std::vector<std::pair<const void*, BaseAnimation*>> work;
    for (auto& target : targets_)
        for (auto& entry : target.entries)
            work.emplace_back(target.key, entry.step.get());

    Targets::iterator list;
    std::size_t index = 0;
    for (auto [key, step] : work) {
        if (!Locate(key, step, list, index))
            continue;
        // OnStart runs once, just before the first step. It may stop this very step, so its place
        // is looked up again.
        if (!step->IsStarted()) {
            step->SetStarted(true);
            step->OnStart();
            if (!Locate(key, step, list, index))
                continue;
        }
        step->Advance(dt);
    }
    // A second pass retires finished steps only after every step in the snapshot has moved, so
    // OnFinish callbacks run after the whole frame has been stepped.
    for (auto [key, step] : work) {
        if (!Locate(key, step, list, index) || !step->IsFinished())
            continue;
        // The step leaves its list before OnFinish, so the callback may play a new step in the
        // same group on the same target without replacing this one.
        std::unique_ptr<BaseAnimation> done = std::move(list->entries[index].step);
        list->entries.erase(list->entries.begin() + std::ptrdiff_t(index));
        if (list->entries.empty())
            RemoveTarget(list);
        done->OnFinish();
        // Out of every list already, so destroying it now is safe; only
        // steps stopped by callbacks wait in the graveyard.
        done.reset();
    }
    advancing_ = outer;
    if (!advancing_)
        graveyard_.clear();
}

// Removes the group's step from every target and drops targets left empty; no OnFinish runs.
void AnimationPlayer::Stop(const std::string& group) {
    for (auto it = targets_.begin(); it != targets_.end();) {
        auto& entries = it->entries;
        for (std::size_t i = 0; i < entries.size();) {
            if (entries[i].group == group) {
                Dispose(std::move(entries[i].step));
                entries.erase(entries.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
        // next is taken before RemoveTarget invalidates it.
        auto next = std::next(it);
        if (entries.empty())
            RemoveTarget(it);
        it = next;
    }
}

// Because Play keeps groups unique per target, at most one step matches. A missing target or group
// does nothing.
void AnimationPlayer::Stop(const void* target, const std::string& group) {
    auto found = index_.find(target);
    if (found == index_.end())
        return;
    auto list = found->second;
    auto& entries = list->entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].group == group) {
            std::unique_ptr<BaseAnimation> step = std::move(entries[i].step);
            entries.erase(entries.begin() + std::ptrdiff_t(i));
            if (entries.empty())
                RemoveTarget(list);
            Dispose(std::move(step));
            return;
        }
}

// Finishes every step of the target at once, done or not. The target leaves the player first, then
// every OnFinish runs, then the steps are disposed. A callback that plays on this target therefore
// starts a fresh list.
void AnimationPlayer::FinishAll(const void* target) {
    auto found = index_.find(target);
    if (found == index_.end())
        return;
    std::vector<Entry> entries = std::move(found->second->entries);
    RemoveTarget(found->second);
    for (auto& entry : entries)
        entry.step->OnFinish();
    for (auto& entry : entries)
        Dispose(std::move(entry.step));
}

// The lists are moved out before disposal, so index_ finds no step while it is being destroyed; no
// OnFinish runs.
void AnimationPlayer::Clear() {
    Targets all = std::move(targets_);
    targets_.clear();
    index_.clear();
    for (auto& target : all)
        for (auto& entry : target.entries)
            Dispose(std::move(entry.step));
}

// True while the group has a step on the target, including one not yet started.
bool AnimationPlayer::IsPlaying(const void* target, const std::string& group) const {
    auto found = index_.find(target);
    if (found == index_.end())
        return false;
    for (const auto& entry : found->second->entries)
        if (entry.group == group)
            return true;
    return false;
}

// Counts top-level entries only, so a group or sequence counts as one.
std::size_t AnimationPlayer::StepCount() const {
    std::size_t n = 0;
    for (const auto& target : targets_)
        n += target.entries.size();
    return n;
}

// ---- SharedAnimations ---------------------------------------------------------------

SharedAnimations::SharedAnimations() = default;
SharedAnimations::~SharedAnimations() = default;

SharedAnimations& SharedAnimations::Instance() {
    static SharedAnimations shared;
    return shared;
}

// The file at data/ plus name is read only on the first request. A failed load throws
// GluckBadResource and caches nothing, so a later call tries again. Each call returns copy() of
// the cached animation.
std::unique_ptr<kesto::animate::Animation> SharedAnimations::Load(const std::string& name) {
    auto found = cache_.find(name);
    if (found == cache_.end()) {
        std::string file = "data/" + name;
        auto animation = kesto::animate::load_animation(kesto::FilesystemString(file));
        if (!animation)
            throw kesto::GluckBadResource("SharedAnimations::Load", "Failed to load animation's resource", file);
        found = cache_.emplace(name, std::move(animation)).first;
    }
    return found->second->copy();
}

// Later Load calls read their files again.
void SharedAnimations::Clear() { cache_.clear(); }

} // namespace game
