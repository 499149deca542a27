#pragma once
// The trophy room: every achievement of the current player as a tile with
// its badge (lit when won, grey "_off" when not), title and description,
// eight to a page in two columns of four. The pages slide in a paging
// "scroll"; the arrows and the page dots turn them. Back returns to the menu.
//
// The screen document gives the tile template "Achievement" (with
// "Picture", "Title", "Description"), "AchievementOffset" (x: column pitch,
// y: row pitch), optional "AchievementBlockOffset" (x: extra gap between
// pages), "Dot", "DotActive", "ButtonLeft", "ButtonRight", "ButtonBack" and
// the "scroll" control. Main thread only.

#include "kesto/math.h"
#include "menu_screen.h"

#include <string>
#include <vector>

namespace tarbell {
class AchievementCollection;
}

namespace game::controls {
class Scroll;
}

namespace tarbell::screens {

class AchievementsScreen : public MenuScreen {
public:
    static constexpr const char* kDecorations = "data/decorations/store.xml";
    static constexpr const char* kPictureFolder = "data/achievements/screen/";
    static constexpr int kPerPage = 8;
    static constexpr int kPerColumn = 4;

    // The achievements shown instead of the current player's (tests); null
    // goes back to the player's.
    static void UseCollection(AchievementCollection* collection);

    AchievementsScreen();
    ~AchievementsScreen() override;

    int GetPageCount() const { return pages_; }
    int GetPage() const;
    const std::vector<kesto::lib3d::node::Node*>& GetDots() const { return dots_; }
    const std::vector<kesto::lib3d::node::Node*>& GetTiles() const { return tiles_; }
    // The badge picture each tile shows, in tile order.
    const std::vector<std::string>& GetTilePictures() const { return pictures_; }
    void PageLeft();
    void PageRight();

    // The picture a tile shows for a rule's texture.
    static std::string PicturePath(const std::string& texture, bool unlocked);

protected:
    std::string GetDecorationsPath() const override { return kDecorations; }
    void OnMenuInitialized() override;
    void UpdateMenu(double dt) override;
    void OnKey(kesto::input::InputEvent& event) override;

private:
    void BuildDots();
    void BuildTiles(AchievementCollection& collection);
    void OnPage(int page);
    void Back();

    game::controls::Scroll* scroll_ = nullptr;
    kesto::Vector2f page_size_{1024, 768};
    kesto::lib3d::node::Node* dot_active_ = nullptr;
    std::vector<kesto::lib3d::node::Node*> dots_;
    std::vector<kesto::lib3d::node::Node*> tiles_;
    std::vector<std::string> pictures_;
    int pages_ = 1;
    bool left_ = false;
};

} // namespace tarbell::screens
