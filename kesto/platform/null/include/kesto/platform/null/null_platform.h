#pragma once
// The platform without a system: a clock that moves only when told (or by a
// fixed step per pump), events injected per pump, message boxes that are
// recorded and answered from a queue, and a window that is plain state.
// Tests and headless runs of the shell use it in place of the SDL back end.
//
// Threads: inject, post, post_quit and run_on_main may be called from any
// thread; everything else belongs to the thread that created the platform.

#include "kesto/platform/platform.h"

#include <deque>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace kesto::platform::null {

class NullPlatform : public Platform {
public:
    using Sink = EventSink;

    // Ticks per second: microseconds.
    static constexpr std::uint64_t kFrequency = 1'000'000;

    // Runs before every pump with the pump's number (0, 1, ...), so a test
    // can inject events for that frame.
    std::function<void(int pump, NullPlatform&)> script;
    // Time that passes during each pump.
    std::uint64_t pump_ticks = 0;
    // The loop is ended after this many pumps, whatever happens.
    int max_pumps = 1000;

    std::uint64_t now = 1'000'000;
    std::vector<int> sleeps;

    struct Box {
        std::string text, caption;
        MessageBoxButtons buttons;
    };
    std::vector<Box> boxes;
    std::deque<MessageBoxAnswer> answers;

    // Window state.
    bool window = false, shown = false, minimized = false, fullscreen = false, resizable = false;
    bool cursor_shown = true;
    std::string title;
    kesto::Vector2i client{0, 0}, position{0, 0}, desktop{1280, 1024}, pointer{0, 0};
    FrameExtents frame{};
    bool refuse_window = false;
    std::string claimed;

    void inject(std::function<void(Sink&)> event) {
        std::lock_guard guard(lock_);
        queue_.push_back({std::move(event), false, nullptr});
    }
    int pumps() const { return pumps_; }

    // --- Platform --------------------------------------------------------
    std::uint64_t counter() const override { return now; }
    std::uint64_t frequency() const override { return kFrequency; }
    void sleep_ms(int ms) override {
        sleeps.push_back(ms);
        now += std::uint64_t(ms) * 1000;
    }
    bool pump(Sink& sink) override;
    void post_quit() override {
        std::lock_guard guard(lock_);
        queue_.push_back({nullptr, true, nullptr});
    }
    void post(std::function<void()> call) override {
        inject([call = std::move(call)](Sink&) { call(); });
    }
    void run_on_main(std::function<void()> call) override;
    bool is_main_thread() const override { return std::this_thread::get_id() == main_; }

    MessageBoxAnswer message_box(std::string_view text, std::string_view caption, MessageBoxIcon,
                                 MessageBoxButtons buttons) override;

    bool create_window(std::string_view text, kesto::Vector2i size, bool can_resize) override {
        if (refuse_window)
            return false;
        window = true;
        title = text;
        client = size;
        resizable = can_resize;
        return true;
    }
    void destroy_window() override { window = false; }
    bool has_window() const override { return window; }
    void set_title(std::string_view text) override { title = text; }
    void show_window() override { shown = true; }
    kesto::Vector2i client_size() const override { return client; }
    void set_client_size(kesto::Vector2i size) override { client = size; }
    kesto::Vector2i outer_position() const override { return position; }
    void set_outer_position(kesto::Vector2i p) override { position = p; }
    FrameExtents frame_extents() const override { return frame; }
    kesto::Vector2i desktop_size() const override { return desktop; }
    void minimize() override { minimized = true; }
    void restore() override { minimized = false; }
    void raise() override {}
    bool is_minimized() const override { return minimized; }
    void set_fullscreen(bool on) override;
    bool is_fullscreen() const override { return fullscreen; }
    void show_system_cursor(bool show) override { cursor_shown = show; }
    kesto::Vector2i cursor_position() const override { return pointer; }
    bool signal_running_instance(std::string_view) override { return false; }
    void claim_instance(std::string_view name) override { claimed = name; }

private:
    struct Item {
        std::function<void(Sink&)> event;
        bool quit = false;
        std::binary_semaphore* done = nullptr;
    };
    std::mutex lock_;
    std::deque<Item> queue_;
    int pumps_ = 0;
    std::thread::id main_ = std::this_thread::get_id();
    kesto::Vector2i saved_client_{0, 0};
};

} // namespace kesto::platform::null
