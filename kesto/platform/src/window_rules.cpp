/*
 * Window geometry for the platform layer. It shrinks a wanted client size to the desktop at the
 * same aspect, centres a window and sorts the desktop into 16:9 or 4:3. It also fits a design
 * resolution inside a screen with letterboxing and maps screen points back through that box into
 * design coordinates.
 */
#include "kesto/platform/window_rules.h"

#include <algorithm>
#include <cmath>

namespace kesto::platform {

Vector2i fit_client_size(Vector2i wanted, Vector2i desktop) {
    if (wanted.x <= 0 || wanted.y <= 0)
        return wanted;
    const float aspect = float(wanted.x) / float(wanted.y);
    int height = wanted.y;
    const bool too_wide = desktop.x < wanted.x;
    if (too_wide)
        height = int(float(desktop.x - 100) / aspect);
    // Still too tall, even after any width cut: the height becomes desktop.y - 100 and the width
    // follows the aspect.
    if (desktop.y < height)
        return {int(aspect * float(desktop.y - 100)), desktop.y - 100};
    return {too_wide ? desktop.x - 100 : wanted.x, height};
}

Vector2i centre_position(Vector2i outer, Vector2i desktop) {
    return {desktop.x / 2 - outer.x / 2, desktop.y / 2 - outer.y / 2};
}

bool is_wide_screen(Vector2i desktop) {
    if (desktop.y <= 0)
        return true;
    const float aspect = float(desktop.x) / float(desktop.y);
    // Picks wide when the aspect is at least as close to 16:9 as to 4:3, so a tie goes wide.
    return std::fabs(1.7777778f - aspect) <= std::fabs(1.3333334f - aspect);
}

Letterbox letterbox(Vector2i design, Vector2i screen) {
    if (design.x <= 0 || design.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return {{0, 0}, screen};
    // Compare the two scale factors without rounding: sx < sy exactly when
    // screen.x * design.y < screen.y * design.x.
    const long long across = (long long)screen.x * design.y;
    const long long down = (long long)screen.y * design.x;
    Letterbox box;
    // Example: design 640x480 on 1920x1080 gives across 921600 > down 691200, so height limits.
    // The width is (691200 + 240) / 480 = 1440, and the offset is (240, 0).
    if (across <= down) { // width limits
        box.size = {screen.x, int((across + design.x / 2) / design.x)};
    } else {
        box.size = {int((down + design.y / 2) / design.y), screen.y};
    }
    box.offset = {(screen.x - box.size.x) / 2, (screen.y - box.size.y) / 2};
    return box;
}

Vector2i map_to_design(const Letterbox& box, Vector2i design, Vector2i p) {
    if (box.size.x <= 0 || box.size.y <= 0)
        return p;
    auto axis = [](int point, int offset, int size, int design_size) {
        // (point - offset + 0.5) * design / size, floored, in integers.
        long long num = (2LL * (point - offset) + 1) * design_size;
        long long den = 2LL * size;
        long long q = num / den;
        // Integer division truncates toward zero. Stepping down on a negative remainder gives a
        // floor, so points left of or above the box map below zero.
        if (num % den != 0 && num < 0)
            --q;
        return int(q);
    };
    return {axis(p.x, box.offset.x, box.size.x, design.x),
            axis(p.y, box.offset.y, box.size.y, design.y)};
}

} // namespace kesto::platform
