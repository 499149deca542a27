#pragma once
// A plain screen back end: a title and a way back.
//
// Screens whose own back end does not exist yet can be registered with this
// one, so the flow can reach them and the player can leave them:
//
//     factory.RegisterBackendCreator("CreditsScreen", game::PlainScreenBackend::Creator());
//
// Its screen document may set, in its "Properties":
//   "Title"      the text put into the scene's Text node "Title";
//   "TitleId"    a strings key used instead of "Title" when the text
//                service holds it;
//   "BackButton" the control that leads back (default "ButtonBack");
//   "BackExit"   the exit it takes (default "#Pop"; any other name is taken
//                with Exit).
// The Esc key takes the same way back. A document without the button still
// leaves by Esc.

#include "game/screen.h"
#include "kesto/input/input.h"

#include <string>

namespace game {

class PlainScreenBackend : public ScreenBackend, public kesto::input::Listener {
public:
    PlainScreenBackend();
    ~PlainScreenBackend() override;

    static ScreenBackendCreator Creator();

    void OnInitialized() override;
    void OnCovered() override { covered_ = true; }
    void OnUncovered() override { covered_ = false; }
    void OnEvent(kesto::input::InputEvent& event) override;

    // Takes the way back (once per screen; later calls do nothing).
    void GoBack();
    const std::string& GetBackExit() const { return back_exit_; }

private:
    std::string back_exit_ = "#Pop";
    bool left_ = false;
    bool covered_ = false;
    bool listening_ = false;
};

} // namespace game
