/*
 * Holds the input event queue and its listeners. Post() and take() use the lock only around the
 * deque; Dispatch() takes one event at a time and runs the listeners with the lock released.
 * Creator sets the single global pointer that find() and instance() answer.
 */
#include "kesto/gluck.h"
#include "kesto/input/input.h"

#include <algorithm>

namespace kesto::input {

namespace {
Manager* g_manager = nullptr;
}

void Manager::Post(const InputEvent& event) {
    std::lock_guard guard(lock_);
    queue_.push_back(event);
}

// Duplicates are not checked: a listener added twice is called twice, and RemoveListener drops
// every copy.
void Manager::AddListener(Listener* listener) { listeners_.push_back(listener); }

void Manager::RemoveListener(Listener* listener) { std::erase(listeners_, listener); }

std::size_t Manager::queued() const {
    std::lock_guard guard(lock_);
    return queue_.size();
}

bool Manager::take(InputEvent& event) {
    std::lock_guard guard(lock_);
    if (queue_.empty())
        return false;
    event = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void Manager::Dispatch() {
    InputEvent event;
    // Runs until the queue is empty, so events posted during dispatch are delivered now; a
    // listener that posts on every event never lets it end.
    while (take(event)) {
        // A copy, so listeners may add or remove listeners; one removed
        // meanwhile is skipped.
        const std::vector<Listener*> snapshot = listeners_;
        for (Listener* listener : snapshot) {
            // One added during this event is first called for the next event.
            if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
                continue;
            listener->OnEvent(event);
            if (event.handled)
                break;
        }
    }
}

Manager* Manager::find() { return g_manager; }

Manager& Manager::instance() {
    if (!g_manager)
        throw Gluck("kesto::input::Manager::instance", "no input manager");
    return *g_manager;
}

Manager::Creator::Creator() {
    if (g_manager)
        throw Gluck("kesto::input::Manager::Creator::Creator", "queue or listeners already exist");
    manager_ = std::make_unique<Manager>();
    g_manager = manager_.get();
}

// Clears the global before the member destroys the manager.
Manager::Creator::~Creator() { g_manager = nullptr; }

} // namespace kesto::input
