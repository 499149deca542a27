#pragma once
// The game's screen back ends by the class names the screen documents give.

#include "game/screen.h"

#include <string_view>

namespace tarbell::screens {

// The creator for a back-end class name: the screen's own back end where it
// exists, otherwise a plain screen with a title and a way back (the main
// menu: a menu whose buttons take the exits their properties name).
game::ScreenBackendCreator BackendCreator(std::string_view name);

} // namespace tarbell::screens
