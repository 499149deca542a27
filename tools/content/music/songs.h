#pragma once
// The game's two songs: the cheerful main theme (menus and play) and the
// tenser danger theme (while the mana runs low). Both loop seamlessly: the
// last row leads back into the first.

#include "xm_writer.h"

namespace tarbell::music {

Song main_theme();
Song danger_theme();

} // namespace tarbell::music
