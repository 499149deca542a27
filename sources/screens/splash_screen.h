#pragma once
// The splash: the logos fade in and out one after another, then the screen
// leaves by the exit "Exit".
//
// The screen's scene holds the node "logo_prototype" (a transparent picture
// node) and the button "ScreenButton" covering the screen. Each logo is a
// copy of the prototype showing "data/splash/logo1", "data/splash/logo2"
// and, when "data/splash/logo3.png" exists, "data/splash/logo3". Every logo
// fades in over 2 s, holds for 1 s and cross-fades into the next; the last
// one fades out. A click after the first half second skips ahead: a
// cross-fade completes at once, a hold ends together with the fade after
// it. The sequence runs in the shared animation player under
// "SplashAnimation"; the screen drops every group of the player when it goes.

#include "game/screen.h"

#include <string>
#include <vector>

namespace game {
class SequenceAnimation;
}

namespace tarbell::screens {

class SplashScreen : public game::ScreenBackend {
public:
    static constexpr float kFadeSeconds = 2.0f;
    static constexpr float kHoldSeconds = 1.0f;
    static constexpr double kIgnoreClicksSeconds = 0.5;

    SplashScreen();
    ~SplashScreen() override;

    void OnInitialized() override;
    void Update(double dt) override;

    // What a click on "ScreenButton" does.
    void Skip();

    double GetElapsed() const { return elapsed_; }
    const std::vector<std::string>& GetLogos() const { return logos_; }
    // The running sequence, or null once it has finished.
    game::SequenceAnimation* GetSequence() const { return sequence_; }

private:
    double elapsed_ = 0;
    std::vector<std::string> logos_;
    game::SequenceAnimation* sequence_ = nullptr; // owned by the shared player
    bool finished_ = false;
};

} // namespace tarbell::screens
