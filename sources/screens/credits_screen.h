#pragma once
// The credits: the text under "Credits" rolls up through the "scroll" view
// after a second's pause, starting slowly, running steadily and slowing at
// the end. A press of the left mouse button stops the roll where it is, and
// the text can then be dragged. Back returns to the menu. Main thread only.

#include "menu_screen.h"

namespace game::controls {
class Scroll;
}

namespace tarbell::screens {

class CreditsScreen : public MenuScreen {
public:
    static constexpr const char* kDecorations = "data/decorations/store.xml";
    static constexpr const char* kRollGroup = "Credits Animation";
    // Units per second of the steady part of the roll.
    static constexpr float kSpeed = 60;
    static constexpr float kEase = 250;
    // Half the height of a line of the credits (the part that must be in
    // the window for the line to show).
    static constexpr float kLineHalf = 12;

    CreditsScreen();
    ~CreditsScreen() override;

    // The scroll offset the roll starts from (the bottom of the text) and
    // where it stands now.
    float GetRollStart() const { return start_; }
    float GetRoll() const { return roll_; }
    bool IsRolling() const { return rolling_; }

protected:
    std::string GetDecorationsPath() const override { return kDecorations; }
    void OnMenuInitialized() override;
    void UpdateMenu(double dt) override;
    void OnKey(kesto::input::InputEvent& event) override;

private:
    void ApplyRoll();
    void Back();

    game::controls::Scroll* scroll_ = nullptr;
    float roll_ = 0;
    float start_ = 0;
    bool rolling_ = false;
    bool left_ = false;
};

} // namespace tarbell::screens
