#pragma once
// How the application window is sized and placed, and how a design-size
// picture sits on a full-screen window. Pure arithmetic on pixel sizes.

#include "kesto/math.h"

namespace kesto::platform {

// The client size for a wanted client w x h on a desktop W x H: a window
// wider than the desktop keeps its aspect at W - 100 wide; one still taller
// than the desktop keeps its aspect at H - 100 high. Sizes truncate.
Vector2i fit_client_size(Vector2i wanted, Vector2i desktop);

// Top-left of an outer window of the given size centred on the desktop
// (integer halves, as the window system rounds).
Vector2i centre_position(Vector2i outer, Vector2i desktop);

// True when the desktop's aspect is at least as close to 16:9 as to 4:3;
// the exact midpoint counts as wide.
bool is_wide_screen(Vector2i desktop);

// Where a picture of design size lands on a screen of another size: scaled
// by the largest factor that fits, centred, the rest left as black bars.
struct Letterbox {
    Vector2i offset{0, 0}; // top-left of the picture on the screen
    Vector2i size{0, 0};   // picture size on the screen
};
Letterbox letterbox(Vector2i design, Vector2i screen);

// Screen pixel -> design pixel through a letterbox: the design pixel under
// the centre of the screen pixel. Points on the bars map outside 0..design-1
// rather than onto the picture's edge, so they hit nothing there.
Vector2i map_to_design(const Letterbox& box, Vector2i design, Vector2i screen_point);

} // namespace kesto::platform
