/*
 * Implements the platform on SDL2, with a POSIX socket for finding a running copy. pump serves the
 * instance socket and then drains SDL's queue: it runs posted calls, stops at a quit event, and
 * passes window, key, text and mouse events to the EventSink through Impl's handlers. post,
 * post_quit and run_on_main travel as two user event types registered at start. A posted call is a
 * heap PostedCall whose pointer rides in the event and is freed by pump or the destructor,
 * whichever takes it. Window methods do nothing, or return zeros, while no window exists.
 */
#include "kesto/platform/sdl/sdl_platform.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/platform/sdl/key_mapping.h"
#include "kesto/text.h"

#include <SDL.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace kesto::platform::sdl {

namespace {

// Owned by the event carrying it until pump or the destructor deletes it. done is set only by
// run_on_main, whose caller waits on it.
struct PostedCall {
    std::function<void()> call;
    std::binary_semaphore* done = nullptr;
};

// Closes the descriptor at scope exit; setting fd to -1 first hands the descriptor on without
// closing it.
struct FdCloser {
    int fd = -1;
    ~FdCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The abstract socket name a running copy listens on: per user and per
// display, so copies on other displays do not find each other.
sockaddr_un instance_address(std::string_view title, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const char* display = std::getenv("DISPLAY");
    const std::string name = "kesto::WindowsCreator/" + std::string(title) + "/" +
                             std::to_string(::getuid()) + "/" + (display ? display : "");
    // The name is cut to fit after the leading zero byte, so at most sizeof(sun_path) - 1 bytes of
    // it are used.
    const std::size_t n = std::min(name.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.data(), n); // sun_path[0] = 0: abstract
    // The length covers the zero byte and the name with no terminator, because an abstract name is
    // matched over exactly that many bytes.
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
    return address;
}

} // namespace

// State behind the handle: the window, the two registered event types, the id of the constructing
// thread, and the listening socket that claim_instance fills.
struct SdlPlatform::Impl {
    SDL_Window* window = nullptr;
    Uint32 call_event = 0;
    Uint32 quit_event = 0;
    std::thread::id main_thread = std::this_thread::get_id();
    // Set by minimize so that the MINIMIZED event it causes is not reported as the user's; the
    // first such event clears it.
    bool own_minimize = false;
    bool fullscreen = false;
    FdCloser listener;

    void push(SDL_Event& event) {
        // A full queue is waited out: no call may be lost.
        while (SDL_PushEvent(&event) < 0)
            SDL_Delay(1);
    }

    // Accepts every waiting connection without blocking. For each one whose message reads "raise"
    // while a window exists, it restores the window if minimized and then raises it. Any other
    // message is closed unanswered.
    void poll_instance_socket() {
        if (listener.fd < 0)
            return;
        for (;;) {
            const int client = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            // accept4 fails once no connection waits, since the listener is non-blocking, and that
            // ends the loop.
            if (client < 0)
                return;
            FdCloser closer{client};
            // Zero-filled, and at most 7 bytes are read into it, so it always stays terminated for
            // strcmp.
            char message[8] = {};
            if (::recv(client, message, sizeof message - 1, 0) > 0 && std::strcmp(message, "raise") == 0 &&
                window) {
                if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)
                    SDL_RestoreWindow(window);
                SDL_RaiseWindow(window);
            }
        }
    }

    // Focus changes caused by a message box are not the window's own.
    void drop_focus_events() {
        SDL_PumpEvents();
        // Window events are taken in batches of 64 until none remain, so the whole set can be
        // filtered and pushed back.
        std::vector<SDL_Event> kept(64);
        std::vector<SDL_Event> all;
        int n;
        while ((n = SDL_PeepEvents(kept.data(), int(kept.size()), SDL_GETEVENT, SDL_WINDOWEVENT,
                                   SDL_WINDOWEVENT)) > 0)
            all.insert(all.end(), kept.begin(), kept.begin() + n);
        // Kept events go to the back of the queue, so they now follow any other events that were
        // waiting.
        for (SDL_Event& e : all)
            if (e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED && e.window.event != SDL_WINDOWEVENT_FOCUS_LOST)
                push(e);
    }

    void handle_window_event(const SDL_WindowEvent& e, EventSink& sink) {
        switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE: sink.on_close(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: sink.on_focus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: sink.on_focus(false); break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (own_minimize)
                own_minimize = false;
            else
                sink.on_user_minimize();
            break;
        case SDL_WINDOWEVENT_RESTORED: sink.on_restored(); break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: sink.on_display_changed(); break;
        // data1 and data2 carry the new width and height.
        case SDL_WINDOWEVENT_SIZE_CHANGED: sink.on_size({e.data1, e.data2}); break;
        case SDL_WINDOWEVENT_ENTER: sink.on_set_cursor(); break;
        default: break;
        }
    }

    void handle_key(const SDL_KeyboardEvent& e, EventSink& sink) {
        const bool down = e.type == SDL_KEYDOWN;
        const auto vk = forwarded_key(e.keysym, down);
        if (!vk)
            return;
        sink.on_key(*vk, down, e.repeat != 0);
        // The control character follows its key event, only on presses, repeats included.
        if (down)
            if (auto unit = control_character(*vk, e.keysym.mod))
                sink.on_character(*unit);
    }

    void handle_text(const SDL_TextInputEvent& e, EventSink& sink) {
        // Text events carry no modifiers, so the state is read when the event is handled.
        if (is_system_modifier_state(Uint16(SDL_GetModState())))
            return;
        WideString units;
        try {
            units = to_wide(e.text, "kesto::platform::sdl::SdlPlatform::pump");
        } catch (const Gluck&) {
            return; // not UTF-8: nothing typed
        }
        for (char16_t unit : units)
            sink.on_character(unit);
    }
};

// Hints are set before SDL_Init so that the subsystems start with them.
SdlPlatform::SdlPlatform() : impl_(std::make_unique<Impl>()) {
    if (!std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The window class a second copy of the program looks for.
    ::setenv("SDL_VIDEO_X11_WMCLASS", "kesto::WindowsCreator", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw Gluck("kesto::platform::sdl::SdlPlatform::SdlPlatform", SDL_GetError());
    // Two consecutive numbers: the first carries calls, the second quit requests.
    const Uint32 first = SDL_RegisterEvents(2);
    impl_->call_event = first;
    impl_->quit_event = first + 1;
    // Text input is on from the start, so typed characters arrive as SDL_TEXTINPUT events for
    // handle_text.
    SDL_StartTextInput();
}

SdlPlatform::~SdlPlatform() {
    // Calls still queued are dropped with their wrappers.
    SDL_Event e;
    // Only call events own a PostedCall to free; other queued events are left to SDL_Quit.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, impl_->call_event, impl_->call_event) > 0)
        delete static_cast<PostedCall*>(e.user.data1);
    // The window goes while the video subsystem is still up.
    destroy_window();
    SDL_Quit();
}

std::uint64_t SdlPlatform::counter() const { return SDL_GetPerformanceCounter(); }
std::uint64_t SdlPlatform::frequency() const { return SDL_GetPerformanceFrequency(); }
void SdlPlatform::sleep_ms(int milliseconds) { SDL_Delay(Uint32(milliseconds)); }

bool SdlPlatform::pump(EventSink& sink) {
    // Checked once per pump, before events, so a raise request is served even when no events
    // arrive.
    impl_->poll_instance_socket();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A quit ends this pump at once; events behind it stay queued for the next pump.
        if (e.type == impl_->quit_event || e.type == SDL_QUIT)
            return true;
        if (e.type == impl_->call_event) {
            // The unique_ptr frees the wrapper after the call, also when the call throws.
            std::unique_ptr<PostedCall> posted(static_cast<PostedCall*>(e.user.data1));
            posted->call();
            if (posted->done)
                posted->done->release();
            continue;
        }
        switch (e.type) {
        case SDL_WINDOWEVENT: impl_->handle_window_event(e.window, sink); break;
        case SDL_DISPLAYEVENT: sink.on_display_changed(); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: impl_->handle_key(e.key, sink); break;
        case SDL_TEXTINPUT: impl_->handle_text(e.text, sink); break;
        case SDL_MOUSEMOTION:
            sink.on_set_cursor();
            sink.on_mouse_move({e.motion.x, e.motion.y});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Left is button 0 and right is 1; other buttons are dropped.
            if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT)
                sink.on_mouse_button(e.button.button == SDL_BUTTON_LEFT ? 0 : 1,
                                     e.type == SDL_MOUSEBUTTONDOWN);
            break;
        default: break;
        }
    }
    // False means the queue ran empty with no quit.
    return false;
}

void SdlPlatform::post_quit() {
    SDL_Event e{};
    e.type = impl_->quit_event;
    impl_->push(e);
}

void SdlPlatform::post(std::function<void()> call) {
    SDL_Event e{};
    e.type = impl_->call_event;
    // Freed by pump after the call runs, or by the destructor if it never ran.
    e.user.data1 = new PostedCall{std::move(call), nullptr};
    impl_->push(e);
}

void SdlPlatform::run_on_main(std::function<void()> call) {
    // The semaphore lives in this frame; pump releases it only after the call, and this method
    // returns only then, so the pointer stays valid while in use.
    std::binary_semaphore done(0);
    SDL_Event e{};
    e.type = impl_->call_event;
    e.user.data1 = new PostedCall{std::move(call), &done};
    impl_->push(e);
    done.acquire();
}

bool SdlPlatform::is_main_thread() const { return std::this_thread::get_id() == impl_->main_thread; }

MessageBoxAnswer SdlPlatform::message_box(std::string_view text, std::string_view caption,
                                          MessageBoxIcon icon, MessageBoxButtons buttons) {
    const bool yes_no = buttons == MessageBoxButtons::yes_no;
    // The preset covers Yes/No boxes only; OK boxes are still shown. Any value other than yes or
    // none answers no.
    if (const char* preset = std::getenv("KESTO_MSGBOX_ANSWER"); preset && yes_no)
        return std::string_view(preset) == "yes"    ? MessageBoxAnswer::yes
               : std::string_view(preset) == "none" ? MessageBoxAnswer::not_shown
                                                    : MessageBoxAnswer::no;
    const std::string text_z(text), caption_z(caption);
    SDL_MessageBoxButtonData choices[2];
    int count = 0;
    if (yes_no) {
        // Id 1 is Yes, and OK below; Enter picks it, while Esc picks No (id 0), or OK when it is
        // alone.
        choices[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"};
        choices[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"};
    } else {
        choices[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1,
                            "OK"};
    }
    SDL_MessageBoxData data{};
    data.flags = icon == MessageBoxIcon::error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    data.window = impl_->window;
    data.title = caption_z.c_str();
    data.message = text_z.c_str();
    data.numbuttons = count;
    data.buttons = choices;
    int chosen = -1;
    // With the video subsystem down (the rendering devices closed it when
    // they went), SDL would look for another way to show the box and may
    // find none: bring video up for the box.
    const bool video_up = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    const bool video_started = !video_up && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const bool shown = SDL_ShowMessageBox(&data, &chosen) == 0;
    // Video is shut down again only if this call started it.
    if (video_started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (impl_->window)
        impl_->drop_focus_events();
    if (!shown) {
        logs::log_if_exists(std::string("Message box not shown: ") + SDL_GetError() + "\n");
        return MessageBoxAnswer::not_shown;
    }
    if (!yes_no)
        return MessageBoxAnswer::ok;
    // Any id other than 1, such as the -1 that chosen starts with, counts as no.
    return chosen == 1 ? MessageBoxAnswer::yes : MessageBoxAnswer::no;
}

bool SdlPlatform::create_window(std::string_view text, Vector2i client, bool resizable) {
    // The window starts hidden and appears only on show_window; the OpenGL flag serves the
    // rendering device.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    const std::string title(text);
    impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     client.x, client.y, flags);
    return impl_->window != nullptr;
}

void SdlPlatform::destroy_window() {
    if (impl_->window)
        SDL_DestroyWindow(impl_->window);
    // A null pointer makes every window method a no-op and lets destroy_window run twice.
    impl_->window = nullptr;
}

bool SdlPlatform::has_window() const { return impl_->window != nullptr; }
SDL_Window* SdlPlatform::window() const { return impl_->window; }

void SdlPlatform::set_title(std::string_view title) {
    if (impl_->window)
        SDL_SetWindowTitle(impl_->window, std::string(title).c_str());
}

void SdlPlatform::show_window() {
    if (impl_->window)
        SDL_ShowWindow(impl_->window);
}

Vector2i SdlPlatform::client_size() const {
    Vector2i size{0, 0};
    if (impl_->window)
        SDL_GetWindowSize(impl_->window, &size.x, &size.y);
    return size;
}

void SdlPlatform::set_client_size(Vector2i client) {
    if (impl_->window)
        SDL_SetWindowSize(impl_->window, client.x, client.y);
}

Vector2i SdlPlatform::outer_position() const {
    Vector2i p{0, 0};
    if (impl_->window) {
        SDL_GetWindowPosition(impl_->window, &p.x, &p.y);
        // SDL reports the client origin; subtracting the frame gives the outer corner. For
        // example, a client at (108, 130) with left 8 and top 30 gives (100, 100).
        const FrameExtents frame = frame_extents();
        p.x -= frame.left;
        p.y -= frame.top;
    }
    return p;
}

void SdlPlatform::set_outer_position(Vector2i position) {
    if (!impl_->window)
        return;
    const FrameExtents frame = frame_extents();
    // The inverse of outer_position: (100, 100) with left 8 and top 30 puts the client at (108,
    // 130).
    SDL_SetWindowPosition(impl_->window, position.x + frame.left, position.y + frame.top);
}

FrameExtents SdlPlatform::frame_extents() const {
    FrameExtents f;
    // When the borders cannot be read, the frame counts as zero. SDL's order is top, left, bottom,
    // right.
    if (impl_->window && SDL_GetWindowBordersSize(impl_->window, &f.top, &f.left, &f.bottom, &f.right) != 0)
        f = {};
    return f;
}

Vector2i SdlPlatform::desktop_size() const {
    SDL_DisplayMode mode{};
    // Only display 0 is used, and failure yields {0, 0}.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return {0, 0};
    return {mode.w, mode.h};
}

void SdlPlatform::minimize() {
    if (!impl_->window)
        return;
    // Set before the call, because the MINIMIZED event it causes arrives on a later pump.
    impl_->own_minimize = true;
    SDL_MinimizeWindow(impl_->window);
}

void SdlPlatform::restore() {
    if (impl_->window)
        SDL_RestoreWindow(impl_->window);
}

void SdlPlatform::raise() {
    if (impl_->window)
        SDL_RaiseWindow(impl_->window);
}

bool SdlPlatform::is_minimized() const {
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED) != 0;
}

void SdlPlatform::set_fullscreen(bool on) {
    if (!impl_->window)
        return;
    // The stored flag changes only when SDL accepts the switch; FULLSCREEN_DESKTOP keeps the
    // desktop's video mode.
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        impl_->fullscreen = on;
}

bool SdlPlatform::is_fullscreen() const { return impl_->fullscreen; }

void SdlPlatform::show_system_cursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

Vector2i SdlPlatform::cursor_position() const {
    // Over the window, the position its own motion events left: the global
    // state may be a stale cache (SDL refreshes it only on raw input events,
    // which a virtual X server need not send).
    if (impl_->window && SDL_GetMouseFocus() == impl_->window) {
        Vector2i inside{0, 0};
        SDL_GetMouseState(&inside.x, &inside.y);
        return inside;
    }
    // Outside the window, the global position minus the window origin gives window-relative
    // coordinates, which may be negative. With no window, the global position is returned as is.
    Vector2i global{0, 0}, origin{0, 0};
    SDL_GetGlobalMouseState(&global.x, &global.y);
    if (impl_->window)
        SDL_GetWindowPosition(impl_->window, &origin.x, &origin.y);
    return {global.x - origin.x, global.y - origin.y};
}

bool SdlPlatform::signal_running_instance(std::string_view title) {
    // Connecting succeeds only if a copy claimed the same title, user and display. The send's
    // result is ignored, so true means only that a copy was found.
    FdCloser sock{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (sock.fd < 0)
        return false;
    socklen_t length = 0;
    const sockaddr_un address = instance_address(title, length);
    if (::connect(sock.fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        return false;
    static constexpr char kRaise[] = "raise";
    (void)::send(sock.fd, kRaise, sizeof kRaise, MSG_NOSIGNAL);
    return true;
}

void SdlPlatform::claim_instance(std::string_view title) {
    if (impl_->listener.fd >= 0)
        return; // claimed already
    // Non-blocking, so accept4 in poll_instance_socket returns at once when nobody waits.
    FdCloser sock{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (sock.fd < 0)
        return;
    socklen_t length = 0;
    const sockaddr_un address = instance_address(title, length);
    // A lost race leaves two copies running, as two windows would.
    if (::bind(sock.fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(sock.fd, 4) != 0)
        return;
    // Ownership passes to the listener, and -1 stops sock's closer from closing the socket; it
    // stays bound until the platform is destroyed.
    impl_->listener.fd = sock.fd;
    sock.fd = -1;
}

} // namespace kesto::platform::sdl
