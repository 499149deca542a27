/*
 * Returns early on the first Render so one frame is drawn, then exits by "Continue" on the next
 * Render; every later Render does nothing.
 */
#include "loading_screen.h"

#include "game/root.h"
#include "game/screen_manager.h"

namespace tarbell::screens {

void LoadingScreen::Render(kesto::lib3d::hard::Hardware&, kesto::lib3d::hard::RenderList&) {
    if (!rendered_once_) {
        rendered_once_ = true;
        return;
    }
    if (exit_taken_)
        return;
    exit_taken_ = true;
    GetHost().GetScreenManager().Exit("Continue");
}

} // namespace tarbell::screens
