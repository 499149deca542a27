/*
 * Runs a windowed program's main loop and turns platform window events into calls on the
 * application. The constructor can create the program's own window, installs the crash handler
 * and, when the platform has a window, sets the title and claims the instance. run() pumps
 * platform messages, which arrive back in the on_* handlers, then calls Update and Render once per
 * frame and sleeps as frame pacing decides. Key and mouse events go to the mouse and keyboard of
 * the window input back end, with mouse positions mapped into the window's logical coordinates.
 * Focus, minimize and modal dialogs pass through activation_, whose changes become OnActivate or
 * OnDeactivate.
 */
#include "kesto/app/application.h"

#include "kesto/gluck.h"
#include "kesto/input/hard/window.h"
#include "kesto/logs/crash_handler.h"
#include "kesto/platform/frame_pacing.h"

#include <cassert>
#include <semaphore>

namespace kesto {

namespace {
// The back end is looked up on every call, so these return null whenever no window input back end
// exists and callers must check.
input::Mouse* mouse() {
    auto* back_end = input::hard::window::Creator::find();
    return back_end ? back_end->mouse() : nullptr;
}
input::Keyboard* keyboard() {
    auto* back_end = input::hard::window::Creator::find();
    return back_end ? back_end->keyboard() : nullptr;
}
} // namespace

Application::Application(platform::Platform& platform, std::string title, std::string command_line,
                         std::optional<OwnWindow> window)
    : platform_(platform), title_(std::move(title)), command_line_(std::move(command_line)) {
    // Only when the caller asks for an owned window; otherwise window() relies on whichever
    // WindowCreator is registered elsewhere.
    if (window)
        own_window_ = std::make_unique<WindowCreator>(platform_, window->client, window->resizable);
    logs::install_crash_handler(title_);
    if (platform_.has_window()) {
        platform_.set_title(title_);
        platform_.claim_instance(title_);
    }
}

Application::~Application() = default;

// Returns the currently registered WindowCreator, which need not be own_window_, and throws Gluck
// when there is none.
WindowCreator& Application::window() {
    if (WindowCreator* found = WindowCreator::find())
        return *found;
    throw Gluck("kesto::Application::window", "no window");
}

double Application::seconds_per_tick() const {
    const std::uint64_t frequency = platform_.frequency();
    // Ticks are platform counter units: a frequency of 10,000,000 gives 1e-7 seconds per tick, and
    // a zero frequency falls back to one millisecond per tick.
    return frequency ? 1.0 / double(frequency) : 0.001;
}

void Application::RunOnMainThread(std::function<void()> call) {
    // Waiting for ourselves would never end: run it here instead.
    assert(!platform_.is_main_thread() && "RunOnMainThread called on the main thread");
    if (platform_.is_main_thread()) {
        call();
        return;
    }
    platform_.run_on_main(std::move(call));
}

void Application::PostToMainThread(std::function<void()> call) { platform_.post(std::move(call)); }

// Default hooks: Update keeps the program running, and OnCloseRequest accepts every close request.
bool Application::Update(double) { return true; }
bool Application::Render() { return false; }
bool Application::OnCloseRequest() { return true; }

void Application::run() {
    platform_.show_window();
    // The mouse gets the logical window size before any move event arrives.
    update_mouse_size();
    std::uint64_t previous = platform_.counter();
    bool close_requested = false;
    for (;;) {
        // A true result from pump ends the loop; window handlers such as on_close run inside this
        // call.
        if (platform_.pump(*this))
            break;
        const std::uint64_t frame_start = platform_.counter();
        // Once Update has returned false, Update and Render stop for good, but pumping continues
        // until the platform reports the quit that post_quit queued.
        if (!close_requested) {
            // previous advances only on frames that update, so dt spans exactly one frame: 5,000
            // ticks at 1e-6 seconds per tick gives 0.005.
            const double dt = double(frame_start - previous) * seconds_per_tick();
            if (!Update(dt)) {
                close_requested = true;
                request_close();
            }
            Render();
            previous = frame_start;
        }
        const platform::PacingState state{
            .vsync = vsync_, .active = is_active(), .minimized = platform_.is_minimized()};
        // Zero means the frame needs no sleep.
        if (int rest = platform::pacing_sleep_ms(frame_start, platform_.counter(),
                                                 platform_.frequency(), state))
            platform_.sleep_ms(rest);
    }
}

// Both Update returning false and a window close go through here, and the program quits only if
// OnCloseRequest agrees.
void Application::request_close() {
    if (OnCloseRequest())
        platform_.post_quit();
}

platform::MessageBoxAnswer Application::ask(std::string_view text, std::string_view caption,
                                            platform::MessageBoxIcon icon,
                                            platform::MessageBoxButtons buttons) {
    // The message box blocks, so the tracker reports deactivation before it and activation after
    // it, each delivered in that order.
    deliver(activation_.begin_modal());
    const auto answer = platform_.message_box(text, caption, icon, buttons);
    deliver(activation_.end_modal());
    return answer;
}

void Application::set_show_system_cursor(bool show) {
    show_system_cursor_ = show;
    platform_.show_system_cursor(show);
}

// Any other change from the tracker is ignored.
void Application::deliver(platform::ActivationTracker::Change change) {
    using Change = platform::ActivationTracker::Change;
    if (change == Change::deactivated)
        OnDeactivate();
    else if (change == Change::activated)
        OnActivate();
}

void Application::update_mouse_size() {
    // Does nothing unless both a mouse and a window exist.
    if (input::Mouse* m = mouse(); m && WindowCreator::find()) {
        const Vector2i size = window().logical_size();
        m->set_window_size(size.x, size.y);
    }
}

void Application::on_close() { request_close(); }
void Application::on_focus(bool gained) { deliver(activation_.focus(gained)); }
void Application::on_user_minimize() { deliver(activation_.user_minimize()); }

void Application::on_restored() {
    if (auto* w = WindowCreator::find())
        w->refit();
}

void Application::on_display_changed() { on_restored(); }

void Application::on_size(Vector2i) { update_mouse_size(); }

void Application::on_key(int virtual_key, bool down, bool) {
    if (input::Keyboard* k = keyboard())
        k->key(virtual_key, down);
}

void Application::on_character(char16_t unit) {
    if (input::Keyboard* k = keyboard())
        k->character(unit);
}

void Application::on_mouse_move(Vector2i position) {
    if (input::Mouse* m = mouse()) {
        // Client positions become logical ones when a window exists, undoing any letterbox;
        // without a window they pass through as they are.
        const Vector2i p = WindowCreator::find() ? window().to_logical(position) : position;
        m->move(p.x, p.y);
    }
}

void Application::on_mouse_button(int button, bool down) {
    if (input::Mouse* m = mouse())
        m->button(button, down);
}

// Re-applies the visibility remembered by set_show_system_cursor whenever the platform asks for a
// cursor.
void Application::on_set_cursor() { platform_.show_system_cursor(show_system_cursor_); }

} // namespace kesto
