#pragma once
// The level map: the levels of the series chosen on the main menu, as pages
// of buttons that slide sideways, with their locks, best scores and kinds,
// a dot per page, the series' total, and the ways to the store and back to
// the menu.
//
// The buttons are copies of the scene's "LevelButton" template (named
// "Level_" + number), laid out in rows of six and four rows to a page: the
// template stands on the first place of a page, "ButtonsOffset" gives the
// step from one column (x) and one row (y) to the next, and the "scroll"
// control's page size the step from one page to the next. An open level's
// button selects it for the game screen and takes the exit "Game"; a locked
// one does nothing. Each series remembers its last page for the run.
//
// The catalogue is the current player's (MenuProfiles::Current()). Main
// thread only.

#include "kesto/math.h"
#include "menu_screen.h"
#include "meta/level_profile.h"

#include <string>
#include <vector>

namespace tarbell {
class LevelManager;
}

namespace game::controls {
class Scroll;
}

namespace tarbell::screens {

class LevelSelectScreen : public MenuScreen {
public:
    static constexpr int kLevelsPerPage = 24;
    static constexpr int kColumns = 6;

    LevelSelectScreen();
    ~LevelSelectScreen() override;

    // The level chosen last (null before any); the game screen plays it. It
    // points into the current player's catalogue.
    static const LevelProfile* SelectedLevel();
    static void SetSelectedLevel(const LevelProfile* level);
    // The level file of the selected level ("data/levels/" + name + ".xml"),
    // empty when none is selected.
    static std::string SelectedLevelFile();
    // The page last shown for a series (0 at first).
    static int RememberedPage(GameMode mode);
    static void ForgetPages();
    // The map on show, for the cheat that opens every level; null when none.
    static LevelSelectScreen* Showing();

    static int PageCount(int levels) { return levels <= 0 ? 1 : (levels - 1) / kLevelsPerPage + 1; }

    GameMode GetMode() const { return mode_; }
    int GetPage() const;
    int GetPageCount() const { return PageCount(int(levels_.size())); }
    // The level buttons, in catalogue order of the series.
    const std::vector<game::controls::Control*>& GetLevelButtons() const { return buttons_; }
    const std::vector<LevelProfile*>& GetLevels() const { return levels_; }

    void PageLeft();
    void PageRight();
    // Opens every level of the series (the secret word "plodgevak" typed
    // while the map shows): the first level gets the Zen price as its best
    // score, every level without a score gets 100.
    void UnlockAll();

protected:
    std::string GetDecorationsPath() const override;
    void OnMenuInitialized() override;
    void UpdateMenu(double dt) override;
    void OnKey(kesto::input::InputEvent& event) override;

private:
    void BuildDots();
    void BuildButtons();
    void ShowLevel(std::size_t index);
    void ChooseLevel(std::size_t index);
    void OnPage(int page);
    void Show(std::string_view name, bool visible);
    kesto::WideString Text(std::string_view key) const;

    GameMode mode_ = GameMode::Standard;
    LevelManager* catalogue_ = nullptr;
    std::vector<LevelProfile*> levels_;
    std::vector<game::controls::Control*> buttons_;
    std::vector<kesto::lib3d::node::Node*> button_nodes_;
    std::vector<kesto::lib3d::node::Node*> dots_;
    game::controls::Scroll* scroll_ = nullptr;
    kesto::lib3d::node::Node* dot_active_ = nullptr;
    kesto::Vector2f page_size_{840, 490};
    kesto::Vector2f press_offset_{0, 0}; // the pages' offset when a level was pressed
    bool left_ = false;
    int cheat_ = 0; // the callback on the secret word
};

} // namespace tarbell::screens
