#pragma once
// The base of the menu screens (main menu, level map): finds their buttons
// and sliders by name, hangs the screen's decorations into the scene, and
// hands keyboard events to the derived screen.
//
// OnInitialized builds the decorations named by GetDecorationsPath() under
// the node "DecorationsRoot" (or the screen's root) and then calls
// OnMenuInitialized; Update updates the decorations and then calls
// UpdateMenu. The decorations are built by the factory the program installs
// (none: the menu has no decorations). A control or node the screen needs
// and its document lacks fails the initialisation with GluckBadResource
// naming the document, the missing name in the description. Main thread
// only.

#include "game/screen.h"
#include "kesto/input/input.h"
#include "menu_host.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace game::controls {
class Button;
class Slider;
} // namespace game::controls

namespace tarbell::screens {

// What a menu keeps of its decorations.
class MenuDecorations {
public:
    virtual ~MenuDecorations() = default;
    virtual void Update(double dt) = 0;
};

class MenuScreen : public game::ScreenBackend, public kesto::input::Listener {
public:
    using DecorationsFactory = std::function<std::unique_ptr<MenuDecorations>(
        const std::string& path, kesto::lib3d::node::Node& parent)>;
    static void SetDecorationsFactory(DecorationsFactory factory);

    MenuScreen();
    ~MenuScreen() override;

    void OnInitialized() final;
    void Update(double dt) final;
    void OnCovered() override { covered_ = true; }
    void OnUncovered() override { covered_ = false; }
    void OnEvent(kesto::input::InputEvent& event) final;

    // The control of that name, which must be a button (or a slider);
    // otherwise Gluck("MenuScreen::GetButton" / "MenuScreen::GetSlider",
    // "Unable to find key " + name).
    game::controls::Button& GetButton(std::string_view name) const;
    game::controls::Slider& GetSlider(std::string_view name) const;
    // The control's wrapper (enabled flag) of a button found by name.
    game::controls::Control& GetButtonControl(std::string_view name) const;

    // A node anywhere under the root; Gluck("MenuScreen::GetNode", "Unable
    // to find node " + name) when there is none.
    kesto::lib3d::node::Node& GetNode(std::string_view name) const;
    kesto::lib3d::node::Node* FindNode(std::string_view name) const;

    // The program's side, or a quiet stand-in.
    MenuHost& Host() const;
    // Plays the button click (cue 0) through the program.
    void Click() const;

    bool IsCovered() const { return covered_; }
    // The screen document of the flow's current entry ("" when unknown).
    std::string DocumentPath() const;
    MenuDecorations* GetDecorations() const { return decorations_.get(); }

protected:
    virtual std::string GetDecorationsPath() const = 0;
    virtual void OnMenuInitialized() = 0;
    virtual void UpdateMenu(double dt) {}
    // Keyboard and typed characters while the screen is not covered.
    virtual void OnKey(kesto::input::InputEvent& event) {}

private:
    std::unique_ptr<MenuDecorations> decorations_;
    mutable QuietMenuHost quiet_host_;
    bool covered_ = false;
    bool listening_ = false;
};

// Puts text into a Text node (its "Text").
void SetNodeText(kesto::lib3d::node::Node& node, std::u16string_view text);
void SetNodeText(kesto::lib3d::node::Node& node, std::string_view utf8);
// Shows an atlas frame on a sprite node, or on its child "Icon" when the node
// is not a sprite itself.
void SetNodeFrame(kesto::lib3d::node::Node& node, std::string_view frame);
// Shows a picture file on a sprite node (or its child "Icon").
void SetNodePicture(kesto::lib3d::node::Node& node, std::string_view path);

} // namespace tarbell::screens
