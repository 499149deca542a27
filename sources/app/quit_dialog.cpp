/*
 * Loads the quit scene once into its own root node, and on each Open sizes its parallel camera to
 * the screen and fills in the question and button labels. While open, it listens to the input
 * manager and turns off the current screen's pointer input. Update switches the hover faces to
 * whichever button is under the pointer, and Render draws the root through the dialog camera. A
 * left release over Yes or No after a press that landed on a button, or Enter or Esc, goes through
 * Choose, which closes the dialog and, for Yes, asks the application to exit.
 */
#include "quit_dialog.h"

#include "display.h"
#include "game/root.h"
#include "game/screen.h"
#include "game/screen_manager.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/logs/log.h"
#include "kesto/text.h"
#include "tarbell_application.h"

#include <cmath>

namespace tarbell {

namespace {

constexpr const char* kScene = "data/dialogs/quit";
// Half the size of a button's face, in scene units.
constexpr float kHalfWidth = 116, kHalfHeight = 35;

kesto::lib3d::node::Node* child(kesto::lib3d::node::Node& root, const char* name) {
    return root.find_node(kesto::Atom(name), true);
}

// Does nothing when the node is missing or is not a text node, so a scene without that label
// leaves it as loaded.
void set_text(kesto::lib3d::node::Node* node, const std::string& text) {
    if (auto* t = dynamic_cast<kesto::lib3d::node::Text*>(node))
        t->set_text(kesto::to_wide(text));
}

// Null while the application has no root yet, and callers then skip the pointer-input toggle.
game::Screen* current_screen(TarbellApplication& app) {
    if (game::Root* root = app.GetRoot())
        return root->GetScreenManager().GetCurrentScreen();
    return nullptr;
}

} // namespace

QuitDialog::QuitDialog(TarbellApplication& application) : application_(application) {}

// Closing here takes the dialog out of the input manager's listeners and gives the screen its
// pointer input back.
QuitDialog::~QuitDialog() {
    Close();
}

void QuitDialog::Open(const std::string& question, const std::string& yes, const std::string& no) {
    // The scene loads on the first Open only; later Opens reuse its nodes and only refresh the
    // size and the texts.
    if (!loaded_) {
        auto* camera = application_.load_root(root_, nullptr, kScene, kesto::Atom("Camera"));
        camera_ = dynamic_cast<kesto::lib3d::node::CameraParallel*>(camera);
        // PointerInScene and set_size need the parallel camera, so a camera of another type counts
        // as a bad resource.
        if (!camera_)
            throw kesto::GluckBadResource("tarbell::QuitDialog::Open", "Camera not found",
                                          std::string(kScene) + ".scene");
        loaded_ = true;
    }
    // The dialog covers the design screen, whichever shape it has.
    const kesto::Vector2i size = application_.GetScreenSize();
    // A zero or negative screen size leaves the camera at its loaded size.
    if (size.x > 0 && size.y > 0)
        camera_->set_size(size.x, size.y);
    set_text(child(root_, "Question"), question);
    if (auto* b = child(root_, "Yes"))
        set_text(child(*b, "Label"), yes);
    if (auto* b = child(root_, "No"))
        set_text(child(*b, "Label"), no);
    // Opening again while open only refreshes the texts; the listener is not added twice and
    // nothing is logged.
    if (open_)
        return;
    kesto::logs::log_if_exists(
        "No message box could be shown; asking in the game's own dialog: " + question + "\n");
    open_ = true;
    pressed_ = false;
    ShowHover(Button::none);
    if (game::Screen* screen = current_screen(application_))
        screen->EnablePointerInput(false);
    kesto::input::Manager::instance().AddListener(this);
}

void QuitDialog::Close() {
    if (!open_)
        return;
    open_ = false;
    // find can return null, and then the listener step is skipped.
    if (auto* input = kesto::input::Manager::find())
        input->RemoveListener(this);
    if (game::Screen* screen = current_screen(application_))
        screen->EnablePointerInput(true);
}

// Yes is tested first, so Yes wins where the two faces overlap. Example: with Yes at (0, -100),
// the point (100, -80) is 100 <= 116 and 20 <= 35 away, so it hits Yes.
QuitDialog::Button QuitDialog::HitTest(kesto::Vector2f p) const {
    for (Button b : {Button::yes, Button::no}) {
        auto* node = const_cast<kesto::lib3d::node::RootNode&>(root_).find_node(
            kesto::Atom(b == Button::yes ? "Yes" : "No"), true);
        if (!node)
            continue;
        const kesto::Vector3f at = node->get_position();
        if (std::abs(p.x - at.x) <= kHalfWidth && std::abs(p.y - at.y) <= kHalfHeight)
            return b;
    }
    return Button::none;
}

// Takes the pixel centre as a fraction of the window, then scales it by the camera's extent with y
// flipped. Example: window 1024x768, camera 1024x768, cursor (511, 383) gives about (-0.5, 0.5).
kesto::Vector2f QuitDialog::PointerInScene() const {
    kesto::WindowCreator& window = application_.window();
    const kesto::Vector2i logical = window.logical_size();
    // Without a camera or a window size, the point is far off and hits no button.
    if (!camera_ || logical.x <= 0 || logical.y <= 0)
        return {-1e6f, -1e6f};
    const kesto::Vector2i p = window.to_logical(application_.platform().cursor_position());
    const double nx = (p.x + 0.5) / logical.x, ny = (p.y + 0.5) / logical.y;
    return {float((nx - 0.5) * camera_->get_width()), float((0.5 - ny) * camera_->get_height())};
}

void QuitDialog::ShowHover(Button hovered) {
    hovered_ = hovered;
    for (Button b : {Button::yes, Button::no}) {
        kesto::lib3d::node::Node* node = child(root_, b == Button::yes ? "Yes" : "No");
        if (!node)
            continue;
        if (auto* normal = child(*node, "Normal"))
            normal->set_visible(b != hovered);
        if (auto* hover = child(*node, "Hover"))
            hover->set_visible(b == hovered);
    }
}

void QuitDialog::Update(double) {
    const Button under = HitTest(PointerInScene());
    if (under != hovered_)
        ShowHover(under);
}

// Nothing is drawn before the first Open has loaded the camera.
void QuitDialog::Render(Display& display) {
    if (camera_)
        display.Draw(root_, *camera_);
}

void QuitDialog::Choose(Button button) {
    if (button != Button::none)
        kesto::logs::log_if_exists(std::string("Quit dialog: ") +
                                   (button == Button::yes ? "Yes" : "No") + "\n");
    // Close runs before Exit, so the listener is removed and the screen's pointer input is
    // restored first.
    if (button == Button::yes) {
        Close();
        application_.Exit();
    } else if (button == Button::no) {
        Close();
    }
}

void QuitDialog::OnEvent(kesto::input::InputEvent& event) {
    if (!open_)
        return;
    // Left-button events are marked handled whether or not a button was hit; key events are not.
    if (event.device == "Mouse" && event.control == "Left Button") {
        const Button under = HitTest(PointerInScene());
        // pressed_ records only whether the press began on a button. The button chosen is the one
        // under the pointer at release, so pressing Yes and releasing on No picks No, and
        // releasing off both picks nothing.
        if (event.kind == kesto::input::kPressed)
            pressed_ = under != Button::none;
        else if (event.kind == kesto::input::kReleased && pressed_)
            Choose(under);
        event.handled = true;
    } else if (event.device == "Keyboard" && event.kind == kesto::input::kPressed) {
        if (event.control == "Enter")
            Choose(Button::yes);
        else if (event.control == "Esc")
            Choose(Button::no);
    }
}

} // namespace tarbell
