/*
 * Owns the platform window and registers itself in g_window so find() reaches it from anywhere; a
 * later creator replaces the registration, and destruction clears it only if it is still the
 * registered one. fit() sizes the client area to a wanted design size within the desktop and
 * remembers it for refit, which runs again after a restore or a display change. logical_size,
 * presentation and to_logical use that design size when letterboxed() holds and the raw client
 * size otherwise. Leaving fullscreen centres the window.
 */
#include "kesto/app/window.h"

#include "kesto/gluck.h"

namespace kesto {

namespace {
WindowCreator* g_window = nullptr;
}

WindowCreator::WindowCreator(platform::Platform& platform, Vector2i client, bool resizable)
    : platform_(platform) {
    if (!platform_.create_window("Loading...", client, resizable))
        throw Gluck("kesto::WindowCreator::WindowCreator", "Could not create mwin window");
    // Registered only after creation succeeds.
    g_window = this;
}

WindowCreator::~WindowCreator() {
    if (g_window == this)
        g_window = nullptr;
    platform_.destroy_window();
}

WindowCreator* WindowCreator::find() { return g_window; }

void WindowCreator::fit(Vector2i wanted) {
    // refit returns while fitting_ is set, so a call that arrives during set_client_size does not
    // fit again.
    fitting_ = true;
    wanted_ = wanted;
    const Vector2i client = platform::fit_client_size(wanted, platform_.desktop_size());
    const auto frame = platform_.frame_extents();
    // With frame extents of 8, 8, 31 and 8 (left, right, top, bottom), a client of 800x600 gives
    // an outer size of 816x639.
    outer_ = {client.x + frame.left + frame.right, client.y + frame.top + frame.bottom};
    // In fullscreen only the sizes are recorded; leaving fullscreen centres the window but does
    // not fit it again.
    if (!fullscreen_)
        platform_.set_client_size(client); // the outer top-left stays
    fitting_ = false;
}

void WindowCreator::centre() {
    if (fullscreen_)
        return;
    const auto frame = platform_.frame_extents();
    const Vector2i client = platform_.client_size();
    const Vector2i outer{client.x + frame.left + frame.right, client.y + frame.top + frame.bottom};
    platform_.set_outer_position(platform::centre_position(outer, platform_.desktop_size()));
}

void WindowCreator::set_fullscreen(bool on) {
    if (on == fullscreen_)
        return;
    fullscreen_ = on;
    platform_.set_fullscreen(on);
    if (!on)
        centre();
}

void WindowCreator::refit() {
    // A negative wanted width counts as no fit yet.
    if (fullscreen_ || fitting_ || wanted_.x < 0)
        return;
    fit(wanted_);
    centre();
}

Vector2i WindowCreator::logical_size() const {
    return letterboxed() ? wanted_ : platform_.client_size();
}

platform::Letterbox WindowCreator::presentation() const {
    const Vector2i client = platform_.client_size();
    if (!letterboxed())
        return {{0, 0}, client};
    return platform::letterbox(wanted_, client);
}

Vector2i WindowCreator::to_logical(Vector2i p) const {
    if (!letterboxed())
        return p;
    // Client points are mapped through the letterbox rectangle into design coordinates.
    return platform::map_to_design(presentation(), wanted_, p);
}

} // namespace kesto
