// The soul registry: an intrusive list so that souls join and leave in
// constant time, with a cursor that survives removals during an update.

#include "kesto/animate/soul.h"

#include "kesto/gluck.h"

#include <cassert>

namespace kesto::animate {

struct SoulRegistry {
    Soul* head = nullptr;
    Soul* tail = nullptr;
    Soul* cursor = nullptr; // next soul to call during an update
    bool updating = false;
    std::size_t count = 0;
    std::vector<Soul::Deferred> doomed;

    void append(Soul& soul) {
        soul.prev_ = tail;
        soul.next_ = nullptr;
        (tail ? tail->next_ : head) = &soul;
        tail = &soul;
        soul.registered_ = true;
        ++count;
        if (updating && !cursor)
            cursor = &soul;
    }
    void remove(Soul& soul) {
        if (cursor == &soul)
            cursor = soul.next_;
        (soul.prev_ ? soul.prev_->next_ : head) = soul.next_;
        (soul.next_ ? soul.next_->prev_ : tail) = soul.prev_;
        soul.prev_ = soul.next_ = nullptr;
        soul.registered_ = false;
        --count;
    }
};

namespace {
SoulRegistry* g_registry = nullptr;
bool g_registration_enabled = true;
} // namespace

Soul::Soul() {
    if (g_registry && g_registration_enabled)
        g_registry->append(*this);
}

Soul::~Soul() {
    if (registered_ && g_registry)
        g_registry->remove(*this);
}

void Soul::set_active(bool active) {
    if (!g_registry || active == registered_)
        return;
    if (active)
        g_registry->append(*this);
    else
        g_registry->remove(*this);
}

void Soul::update(double dt) {
    SoulRegistry* r = g_registry;
    if (!r)
        return;
    assert(!r->updating && "Soul::update is not re-entrant");
    r->updating = true;
    r->cursor = r->head;
    while (Soul* soul = r->cursor) {
        r->cursor = soul->next_;
        soul->life_cycle(dt);
    }
    r->updating = false;
    // Destroying may queue more; those go in the same round.
    while (!r->doomed.empty()) {
        auto batch = std::move(r->doomed);
        r->doomed.clear();
        batch.clear();
    }
}

void Soul::queue_deletion(Deferred object) {
    if (g_registry)
        g_registry->doomed.push_back(std::move(object));
    // Without a registry the object dies here, as the Deferred goes.
}

void Soul::set_registration_enabled(bool enabled) { g_registration_enabled = enabled; }
bool Soul::registry_exists() { return g_registry != nullptr; }
std::size_t Soul::registered_count() { return g_registry ? g_registry->count : 0; }

Soul::Creator::Creator() {
    if (g_registry)
        throw Gluck("kesto::animate::Soul::Creator::Creator", "Souls already created");
    g_registry = new SoulRegistry;
}

Soul::Creator::~Creator() {
    SoulRegistry* r = g_registry;
    // Queued objects still die; their souls leave the list as they go.
    while (!r->doomed.empty()) {
        auto batch = std::move(r->doomed);
        r->doomed.clear();
        batch.clear();
    }
    while (r->head)
        r->remove(*r->head);
    g_registry = nullptr;
    delete r;
}

} // namespace kesto::animate
