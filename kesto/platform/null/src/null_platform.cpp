/*
 * Runs the null platform's queue and records: pump runs the script, advances the clock and drains
 * what inject, post, post_quit and run_on_main queued, and message_box logs each box and answers
 * it from answers.
 */
#include "kesto/platform/null/null_platform.h"

namespace kesto::platform::null {

bool NullPlatform::pump(EventSink& sink) {
    // Once max_pumps is reached, every pump reports quit without running the script or moving the
    // clock.
    if (pumps_ >= max_pumps)
        return true;
    if (script)
        script(pumps_, *this);
    ++pumps_;
    now += pump_ticks;
    // The lock covers only the taking of one item, so an event may inject more items, which this
    // same pump then runs; a quit item leaves any later items for the next pump.
    for (;;) {
        Item item;
        {
            std::lock_guard guard(lock_);
            if (queue_.empty())
                return false;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        if (item.quit)
            return true;
        item.event(sink);
        if (item.done)
            item.done->release();
    }
}

// Blocks until a pump releases the semaphore, so it must be called from a thread other than the
// one that pumps.
void NullPlatform::run_on_main(std::function<void()> call) {
    std::binary_semaphore done(0);
    {
        std::lock_guard guard(lock_);
        queue_.push_back({[call = std::move(call)](Sink&) { call(); }, false, &done});
    }
    done.acquire();
}

MessageBoxAnswer NullPlatform::message_box(std::string_view text, std::string_view caption,
                                           MessageBoxIcon, MessageBoxButtons buttons) {
    boxes.push_back({std::string(text), std::string(caption), buttons});
    if (answers.empty())
        return buttons == MessageBoxButtons::ok ? MessageBoxAnswer::ok : MessageBoxAnswer::no;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

void NullPlatform::set_fullscreen(bool on) {
    fullscreen = on;
    if (on) {
        saved_client_ = client;
        client = desktop;
    } else {
        client = saved_client_;
    }
}

} // namespace kesto::platform::null
