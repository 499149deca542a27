#pragma once
// The loading screen: drawn for exactly one frame, then it leaves by the
// exit "Continue" (on its second drawn frame, once).

#include "game/screen.h"

namespace tarbell::screens {

class LoadingScreen : public game::ScreenBackend {
public:
    void Render(kesto::lib3d::hard::Hardware& hardware,
                kesto::lib3d::hard::RenderList& list) override;

    bool HasRendered() const { return rendered_once_; }
    bool HasLeft() const { return exit_taken_; }

private:
    bool rendered_once_ = false;
    bool exit_taken_ = false;
};

} // namespace tarbell::screens
