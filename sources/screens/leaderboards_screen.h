#pragma once
// The best scores: for the Standard and the Zen series, six rows of the
// rivals shipped with the game with this computer's players ranked among
// them by the total of their best scores (LeaderboardTable, Rank).
//
// The rows are copies of the node "Score" (with texts "Name" and "Value"
// below it): the row k of mode m is moved from "Score" by m times the x of
// "ScoreOffset" and by -k times its y; the template itself is removed.
// Rows of this computer's players are marked: their "Highlight" child (if
// the template has one) is shown, and hidden on the rivals' rows.
// "ButtonBack" and Esc go back to the menu (exit "Menu"). Main thread only.

#include "menu_screen.h"

namespace tarbell::screens {

class LeaderboardsScreen : public MenuScreen {
public:
    static constexpr const char* kDecorations = "data/decorations/store.xml";

protected:
    std::string GetDecorationsPath() const override { return kDecorations; }
    void OnMenuInitialized() override;
    void OnKey(kesto::input::InputEvent& event) override;

private:
    void Back();
};

} // namespace tarbell::screens
