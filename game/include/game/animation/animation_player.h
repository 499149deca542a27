#pragma once
// The shared player of timed steps, and the cache of ".anim" resources.
//
// The player files each step under its target (a node, a value's address,
// a wait of its own) and a group name: playing a group name again on the
// same target replaces the running step, without its finished callback.
// Whoever owns the frame calls Advance(dt). Every step of a frame advances
// before any finished callback of that frame runs; callbacks may play and
// stop steps freely (steps removed meanwhile are destroyed after the
// frame's work). Targets are visited in the order they were first played.
// Main thread only.

#include "game/animation/base_animation.h"

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kesto::animate {
class Animation;
}

namespace game {

class AnimationPlayer {
public:
    AnimationPlayer();
    ~AnimationPlayer();
    AnimationPlayer(const AnimationPlayer&) = delete;
    AnimationPlayer& operator=(const AnimationPlayer&) = delete;

    // The process-wide player, created on first use.
    static AnimationPlayer& Instance();

    void Play(const std::string& group, std::unique_ptr<BaseAnimation> step);
    void Advance(float dt);
    // Removes every step of that group name on every target, without OnFinish.
    void Stop(const std::string& group);
    // Removes the first step of that group name on the target, without OnFinish.
    void Stop(const void* target, const std::string& group);
    // Finishes every step of the target (OnFinish), then removes them.
    void FinishAll(const void* target);
    // Removes everything without OnFinish.
    void Clear();

    bool IsPlaying(const void* target, const std::string& group) const;
    std::size_t TargetCount() const { return targets_.size(); }
    std::size_t StepCount() const;

private:
    struct Entry {
        std::string group;
        std::unique_ptr<BaseAnimation> step;
    };
    struct TargetList {
        const void* key;
        std::vector<Entry> entries;
    };
    using Targets = std::list<TargetList>;

    void Dispose(std::unique_ptr<BaseAnimation> step);
    void RemoveTarget(Targets::iterator it);
    // Finds the entry holding step; false when it has gone meanwhile.
    bool Locate(const void* key, const BaseAnimation* step, Targets::iterator& list, std::size_t& index);

    Targets targets_;
    std::unordered_map<const void*, Targets::iterator> index_;
    bool advancing_ = false;
    std::vector<std::unique_ptr<BaseAnimation>> graveyard_;
};

// Engine animations by ".anim" name ("data/" + name), each file read once.
class SharedAnimations {
public:
    static SharedAnimations& Instance();

    // A fresh, unbound copy of the named animation. Throws
    // GluckBadResource("SharedAnimations::Load", "Failed to load animation's
    // resource", "data/" + name) when the file cannot be read.
    std::unique_ptr<kesto::animate::Animation> Load(const std::string& name);
    bool IsCached(const std::string& name) const { return cache_.contains(name); }
    void Clear();

    SharedAnimations();
    ~SharedAnimations();

private:
    std::unordered_map<std::string, std::unique_ptr<kesto::animate::Animation>> cache_;
};

} // namespace game
