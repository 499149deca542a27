#pragma once
// What an animation drives.
//
// Animations know nothing of the scene graph: a track resolves its target
// path through find_node and writes values through set_attribute, and a
// command track calls play_sequence. Scene nodes implement this interface.
//
// Tracks hold their targets weakly: a TargetRef becomes empty when its
// target is destroyed, so an animation that outlives part of its scene goes
// quiet instead of writing into freed memory.

#include "kesto/atom.h"
#include "kesto/math.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/text.h"

#include <memory>

namespace kesto::animate {

class AnimationTarget {
public:
    AnimationTarget() : self_(std::make_shared<AnimationTarget*>(this)) {}
    // A copy is another object: it gets its own liveness token.
    AnimationTarget(const AnimationTarget&) : self_(std::make_shared<AnimationTarget*>(this)) {}
    AnimationTarget& operator=(const AnimationTarget&) { return *this; }
    virtual ~AnimationTarget() { expire_references(); }

    // Each answers true when the name was known and the value taken.
    virtual bool set_attribute(Atom name, double value) = 0;
    virtual bool set_attribute(Atom name, const Vector3f& value) = 0;
    virtual bool set_attribute(Atom name, const FilesystemString& value) = 0;
    virtual bool set_attribute(Atom name, const WideString& value) = 0;
    // Switches to the named state; false when there is none.
    virtual bool play_sequence(Atom name) = 0;
    // Looks a name up below this target ("#AnyNode#" is the target itself).
    virtual AnimationTarget* find_node(Atom name, bool recursive) = 0;

    // Weak handle to this object; see TargetRef.
    std::weak_ptr<AnimationTarget*> liveness() const { return self_; }

protected:
    // Makes every TargetRef to this object empty at once. Destructors of
    // derived classes call it first, so that nothing reaches a half-destroyed
    // object through a reference.
    void expire_references() {
        if (self_) {
            *self_ = nullptr;
            self_.reset();
        }
    }

private:
    std::shared_ptr<AnimationTarget*> self_;
};

// A non-owning reference that turns null when the target dies.
template <class T = AnimationTarget> class TargetRef {
public:
    TargetRef() = default;
    TargetRef(T* target) { reset(target); }

    void reset(T* target = nullptr) {
        if (target)
            token_ = static_cast<const AnimationTarget*>(target)->liveness();
        else
            token_.reset();
    }
    T* get() const {
        auto alive = token_.lock();
        return alive && *alive ? static_cast<T*>(*alive) : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    // True when the reference was set once and its target has died since.
    bool expired() const { return get() == nullptr; }

private:
    std::weak_ptr<AnimationTarget*> token_;
};

} // namespace kesto::animate
