#pragma once
// The congratulations after the last Standard level: "AnimRoot" starts
// hidden, its animation (if it has one) is rewound on the first frame and
// the node shows from the second; a click anywhere ("FullscreenButton")
// leaves through "Exit" without a click sound. Main thread only.

#include "menu_screen.h"

#include <vector>

namespace tarbell::screens {

class GameCompleteScreen : public MenuScreen {
public:
    static constexpr const char* kDecorations = "data/gamecomplete/decorations.xml";

    GameCompleteScreen();
    ~GameCompleteScreen() override;

    double GetTime() const { return time_; }

protected:
    std::string GetDecorationsPath() const override { return kDecorations; }
    void OnMenuInitialized() override;
    void UpdateMenu(double dt) override;
    void OnKey(kesto::input::InputEvent& event) override;

private:
    void Leave();

    kesto::lib3d::node::Node* anim_root_ = nullptr;
    std::vector<kesto::lib3d::node::Node*> animated_;
    double time_ = -0.001;
    bool left_ = false;
};

} // namespace tarbell::screens
