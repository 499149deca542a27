#pragma once
// The per-frame heartbeat.
//
// Everything that changes with time (scene nodes, particle systems, frame
// sequence players) owns a Soul. One call per frame, Soul::update(dt),
// runs life_cycle(dt) on every registered soul in registration order and
// then destroys the objects queued with delete_later.
//
// The registry is process-wide and exists while a Soul::Creator lives.
// Souls constructed while there is no registry, or while registration is
// switched off, stay unregistered and are never called. Destroying the
// registry unregisters the souls still alive, so their later destruction is
// safe. Main thread only.
//
// A soul may be destroyed, deactivated or created from inside another
// soul's life_cycle: a soul removed during the update is not called any
// more in that update, one added is called in the same update.

#include <memory>
#include <vector>

namespace kesto::animate {

class Soul {
public:
    Soul();
    Soul(const Soul&) : Soul() {}
    Soul& operator=(const Soul&) { return *this; }
    virtual ~Soul();

    // Time step in seconds.
    virtual void life_cycle(double dt) = 0;

    // Removes the soul from the list, or appends it again at the end.
    void set_active(bool active);
    bool is_registered() const { return registered_; }

    // Runs one frame: every soul's life_cycle, then the deferred deletions.
    static void update(double dt);
    // Destroys the object at the end of the current (or next) update. Without
    // a registry the object is destroyed at once.
    template <class T> static void delete_later(std::unique_ptr<T> object) {
        if (object)
            queue_deletion(Deferred(object.release(), [](void* p) { delete static_cast<T*>(p); }));
    }
    // New souls are not registered while this is false (default true).
    static void set_registration_enabled(bool enabled);
    static bool registry_exists();
    // Number of registered souls (tests, diagnostics).
    static std::size_t registered_count();

    class Creator {
    public:
        // A second live creator throws Gluck("kesto::animate::Soul::Creator::Creator",
        // "Souls already created").
        Creator();
        ~Creator();
        Creator(const Creator&) = delete;
        Creator& operator=(const Creator&) = delete;
    };

private:
    using Deferred = std::unique_ptr<void, void (*)(void*)>;
    static void queue_deletion(Deferred object);
    friend struct SoulRegistry;

    Soul* prev_ = nullptr;
    Soul* next_ = nullptr;
    bool registered_ = false;
};

} // namespace kesto::animate
