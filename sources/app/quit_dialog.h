#pragma once
// The quit question in the game's own dialog, for desktops that cannot show
// a system message box. It is drawn over the current screen from
// "data/dialogs/quit.scene" (a dimming "Shade", the "Panel", the text node
// "Question" and the buttons "Yes" and "No", each with the faces "Normal",
// "Hover" and "Disabled" and a text "Label").
//
// While it is open the current screen gets no pointer input. A click on Yes
// (or Enter) ends the game through the normal exit; a click on No (or Esc)
// closes the dialog and the game goes on. Main thread only.

#include "kesto/input/input.h"
#include "kesto/lib3d/node/node.h"

#include <string>

namespace kesto::lib3d::node {
class CameraParallel;
}

namespace tarbell {

class Display;
class TarbellApplication;

class QuitDialog : public kesto::input::Listener {
public:
    explicit QuitDialog(TarbellApplication& application);
    ~QuitDialog() override;
    QuitDialog(const QuitDialog&) = delete;
    QuitDialog& operator=(const QuitDialog&) = delete;

    // Shows the question; GluckBadResource when the scene does not load.
    void Open(const std::string& question, const std::string& yes, const std::string& no);
    void Close();
    bool IsOpen() const { return open_; }

    // Follows the pointer with the buttons' hover look.
    void Update(double dt);
    void Render(Display& display);

    void OnEvent(kesto::input::InputEvent& event) override;

    enum class Button { none, yes, no };
    // The button under a point of the dialog's scene (y up, origin at the
    // centre of the screen).
    Button HitTest(kesto::Vector2f point) const;

private:
    kesto::Vector2f PointerInScene() const;
    void Choose(Button button);
    void ShowHover(Button button);

    TarbellApplication& application_;
    kesto::lib3d::node::RootNode root_{kesto::Atom("QuitDialog")};
    kesto::lib3d::node::CameraParallel* camera_ = nullptr;
    bool loaded_ = false;
    bool open_ = false;
    bool pressed_ = false;
    Button hovered_ = Button::none;
};

} // namespace tarbell
