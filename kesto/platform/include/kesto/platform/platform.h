#pragma once
// The operating-system services the application shell needs: a clock, the
// event pump, calls handed to the main thread, message boxes, the one
// application window, the system cursor and the single-instance rule.
//
// The shell (kesto/app) is written against this interface only, so its whole
// logic runs in tests against a scripted fake. The real implementation lives
// in kesto/platform/sdl. Everything here is called on the main thread except
// post() and run_on_main(), which any thread may call.
//
// Window sizes are client-area pixels unless a name says "outer"; positions
// are desktop pixels of the outer top-left corner.

#include "kesto/math.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kesto::platform {

// What the pump delivers. Every call is made on the main thread from inside
// Platform::pump(), in the order the events happened; posted calls run in
// the same stream, so they keep their order relative to input.
class EventSink {
public:
    virtual ~EventSink() = default;
    // The user asked the window to close (close button, window manager).
    virtual void on_close() {}
    // Keyboard focus came or went. May repeat; the shell keeps the state.
    virtual void on_focus(bool gained) {}
    // The user minimised the window (not the shell's own minimise()).
    virtual void on_user_minimize() {}
    // The window was restored from minimised, or the desktop changed size.
    virtual void on_restored() {}
    virtual void on_display_changed() {}
    // The client area now has this size.
    virtual void on_size(Vector2i client) {}
    // Key codes are the Windows virtual-key numbers (see kesto/input);
    // repeat is true for auto-repeated presses.
    virtual void on_key(int virtual_key, bool down, bool repeat) {}
    // One UTF-16 code unit typed.
    virtual void on_character(char16_t unit) {}
    // Pointer position in window pixels, y down.
    virtual void on_mouse_move(Vector2i position) {}
    // Button 0 = left, 1 = right.
    virtual void on_mouse_button(int button, bool down) {}
    // The pointer is over the client area (a good moment to set the cursor).
    virtual void on_set_cursor() {}
};

enum class MessageBoxButtons { ok, yes_no };
enum class MessageBoxIcon { information, question, error };
// not_shown: the box could not be shown (no display, no fonts for it);
// callers that only look for yes treat it as no.
enum class MessageBoxAnswer { ok, yes, no, not_shown };

struct FrameExtents {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- clock ---------------------------------------------------------------
    virtual std::uint64_t counter() const = 0;   // monotonic ticks
    virtual std::uint64_t frequency() const = 0; // ticks per second
    virtual void sleep_ms(int milliseconds) = 0;

    // --- events ----------------------------------------------------------
    // Handles every pending event (and posted call) and returns true when
    // the quit message was among them; events after it stay queued.
    virtual bool pump(EventSink& sink) = 0;
    // Queues the quit message behind everything already queued.
    virtual void post_quit() = 0;
    // Runs call on the main thread during a later pump(). Never loses a call.
    virtual void post(std::function<void()> call) = 0;
    // The same, and waits until it has run. Must not be called on the main
    // thread (it would wait for itself).
    virtual void run_on_main(std::function<void()> call) = 0;
    virtual bool is_main_thread() const = 0;

    // --- message boxes ------------------------------------------------
    // Modal for the window when there is one. A box that cannot be shown
    // answers not_shown.
    virtual MessageBoxAnswer message_box(std::string_view text, std::string_view caption,
                                         MessageBoxIcon icon, MessageBoxButtons buttons) = 0;

    // --- the window ---------------------------------------------------------
    // Creates the hidden application window; false when that failed.
    virtual bool create_window(std::string_view text, Vector2i client, bool resizable) = 0;
    virtual void destroy_window() = 0;
    virtual bool has_window() const = 0;
    virtual void set_title(std::string_view title) = 0;
    virtual void show_window() = 0;
    virtual Vector2i client_size() const = 0;
    virtual void set_client_size(Vector2i client) = 0;
    virtual Vector2i outer_position() const = 0;
    virtual void set_outer_position(Vector2i position) = 0;
    // The frame around the client area (zero when unknown).
    virtual FrameExtents frame_extents() const = 0;
    // Size of the primary display's desktop.
    virtual Vector2i desktop_size() const = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    virtual void raise() = 0;
    virtual bool is_minimized() const = 0;
    // Desktop full screen: the display mode never changes, the window
    // covers the desktop.
    virtual void set_fullscreen(bool on) = 0;
    virtual bool is_fullscreen() const = 0;

    // --- cursor ---------------------------------------------------------------
    virtual void show_system_cursor(bool show) = 0;
    // The pointer in window pixels now, even outside the window.
    virtual Vector2i cursor_position() const = 0;

    // --- single instance -----------------------------------------------------
    // Looks for a running copy that claimed title; when one exists it is
    // asked to come forward and true is answered.
    virtual bool signal_running_instance(std::string_view title) = 0;
    // Makes this process the one a later copy finds.
    virtual void claim_instance(std::string_view title) = 0;
};

} // namespace kesto::platform
