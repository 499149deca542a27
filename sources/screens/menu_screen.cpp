/*
 * Gives each menu screen its setup and per-frame flow. On initialization it builds the decorations
 * through one factory shared by all screens, registers for input, and then lets the subclass set
 * itself up in OnMenuInitialized. Each frame the decorations advance before UpdateMenu. Lookups of
 * buttons, sliders and nodes throw a Gluck when a name is missing, and initialization rethrows
 * that as a resource error naming the screen document. The free SetNode helpers write text, sprite
 * frames and pictures onto a node or its "Icon" node.
 */
#include "menu_screen.h"

#include "game/controls/control.h"
#include "game/flow/flow.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "game/services.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/text.h"

namespace tarbell::screens {

using kesto::lib3d::node::Node;

namespace {

// A function-local static, so the factory exists whenever a screen first asks. It stays empty
// until SetDecorationsFactory is called, and then screens get no decorations.
MenuScreen::DecorationsFactory& Factory() {
    static MenuScreen::DecorationsFactory factory;
    return factory;
}

// A sprite is its own image; otherwise its "Icon" node is used, and a null result makes the
// setters below do nothing.
Node* ImageNode(Node& node) {
    if (dynamic_cast<kesto::lib3d::node::Sprite*>(&node))
        return &node;
    return node.find_node(kesto::Atom("Icon"), false);
}

} // namespace

void MenuScreen::SetDecorationsFactory(DecorationsFactory factory) {
    Factory() = std::move(factory);
}

MenuScreen::MenuScreen() = default;

MenuScreen::~MenuScreen() {
    // Removes itself only if OnInitialized added it, so a screen destroyed before initialization
    // leaves the input manager alone.
    if (listening_)
        if (kesto::input::Manager* manager = kesto::input::Manager::find())
            manager->RemoveListener(this);
}

void MenuScreen::OnInitialized() {
    if (Factory()) {
        // Decorations go under "DecorationsRoot" when the document has one, else under the
        // screen's root.
        Node* parent = FindNode("DecorationsRoot");
        decorations_ = Factory()(GetDecorationsPath(), parent ? *parent : GetRootNode());
    }
    if (kesto::input::Manager* manager = kesto::input::Manager::find()) {
        manager->AddListener(this);
        listening_ = true;
    }
    // A resource error passes through unchanged rather than being wrapped a second time. Any other
    // Gluck, such as GetButton's missing key, gains the document path so the message points at the
    // file.
    try {
        OnMenuInitialized();
    } catch (const kesto::GluckBadResource&) {
        throw;
    } catch (const kesto::Gluck& error) {
        // A control or node the back end needs is missing: the fault is in
        // the screen document, so name it.
        throw kesto::GluckBadResource(error.where(), error.description(), DocumentPath());
    }
}

std::string MenuScreen::DocumentPath() const {
    // Empty when no flow entry is current or its screen is not a static resource reference.
    if (const game::flow::EntryDefinition* entry = GetHost().GetScreenManager().GetCurrentEntry())
        if (auto* reference = dynamic_cast<const game::StaticResourceScreenReference*>(
                entry->GetScreenReference()))
            return reference->GetPath().str();
    return {};
}

void MenuScreen::Update(double dt) {
    if (decorations_)
        decorations_->Update(dt);
    UpdateMenu(dt);
}

void MenuScreen::OnEvent(kesto::input::InputEvent& event) {
    // Covered screens and events already handled are skipped, so a screen beneath another does not
    // react to keys.
    if (!covered_ && !event.handled)
        OnKey(event);
}

game::controls::Control& MenuScreen::GetButtonControl(std::string_view name) const {
    game::controls::Control* control = GetScreen().FindControl(kesto::Atom(name));
    // A control that exists but is not a button throws the same error as a missing one.
    if (!control || !control->As<game::controls::Button>())
        throw kesto::Gluck("MenuScreen::GetButton", "Unable to find key " + std::string(name));
    return *control;
}

game::controls::Button& MenuScreen::GetButton(std::string_view name) const {
    return *GetButtonControl(name).As<game::controls::Button>();
}

game::controls::Slider& MenuScreen::GetSlider(std::string_view name) const {
    game::controls::Control* control = GetScreen().FindControl(kesto::Atom(name));
    auto* slider = control ? control->As<game::controls::Slider>() : nullptr;
    if (!slider)
        throw kesto::Gluck("MenuScreen::GetSlider", "Unable to find key " + std::string(name));
    return *slider;
}

Node* MenuScreen::FindNode(std::string_view name) const {
    return GetRootNode().find_node(kesto::Atom(name), true);
}

Node& MenuScreen::GetNode(std::string_view name) const {
    Node* node = FindNode(name);
    if (!node)
        throw kesto::Gluck("MenuScreen::GetNode", "Unable to find node " + std::string(name));
    return *node;
}

MenuHost& MenuScreen::Host() const {
    // Falls back to the screen's own QuietMenuHost when the application does not implement
    // MenuHost, so callers always get a host.
    if (auto* host = dynamic_cast<MenuHost*>(GetHost().GetApplicationService().GetApplication()))
        return *host;
    return quiet_host_;
}

void MenuScreen::Click() const {
    GetHost().GetApplicationService().NotifyButtonHandled();
}

void SetNodeText(Node& node, std::u16string_view text) {
    node.set_attribute(kesto::Atom("Text"), kesto::WideString(text));
}

void SetNodeText(Node& node, std::string_view utf8) {
    // Goes through the UTF-16 overload, so both forms end in the same Text attribute.
    SetNodeText(node, std::u16string_view(kesto::to_wide(utf8, "tarbell::screens::SetNodeText")));
}

void SetNodeFrame(Node& node, std::string_view frame) {
    // Does nothing when neither the node nor its "Icon" node is a sprite.
    if (auto* sprite = dynamic_cast<kesto::lib3d::node::Sprite*>(ImageNode(node)))
        sprite->set_frame(kesto::Atom(frame));
}

void SetNodePicture(Node& node, std::string_view path) {
    if (auto* sprite = dynamic_cast<kesto::lib3d::node::Sprite*>(ImageNode(node)))
        sprite->set_src(kesto::FilesystemString(std::string(path)));
}

} // namespace tarbell::screens
