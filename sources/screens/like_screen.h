#pragma once
// "Tell your friends": a friendly page asking the player to share or rate
// the game. Nothing is sent anywhere and nothing is opened: the buttons
// only click and show a thank-you note. Back pops the screen. Main thread
// only.

#include "menu_screen.h"

namespace tarbell::screens {

class LikeScreen : public MenuScreen {
public:
    static constexpr const char* kDecorations = "data/decorations/store.xml";

    LikeScreen();
    ~LikeScreen() override;

protected:
    std::string GetDecorationsPath() const override { return kDecorations; }
    void OnMenuInitialized() override;
    void OnKey(kesto::input::InputEvent& event) override;

private:
    void Thanks();
    void Back();

    bool left_ = false;
};

} // namespace tarbell::screens
