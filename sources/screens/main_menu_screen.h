#pragma once
// The main menu: play (Standard or Zen), the store and the other screens,
// the player windows (choose, create with a typed name, delete after a
// question), the sound window with its two volume sliders, and the
// full-screen and pointer toggles.
//
// One window is active at a time (Window); every button belongs to one
// window and is enabled exactly while its window is the active one. The
// players come from MenuProfiles::Current(); the window mode, the pointer
// and the sound from the program (MenuHost). Changes to the options apply
// at once and go into the current player's profile.
//
// A typed name takes ASCII letters and digits only, at most eight; OK is
// offered only for a name no other player has ("NameWarning" says so), and
// Enter acts as OK. Main thread only.

#include "kesto/math.h"
#include "menu_screen.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kesto::animate {
class Animation;
}

namespace tarbell::screens {

class MenuProfiles;

class MainMenuScreen : public MenuScreen {
public:
    enum class Window {
        Main = 0,
        ProfileSelect = 1,
        ProfileCreate = 2,
        DeleteQuestion = 3,
        Sound = 4
    };

    static constexpr const char* kDecorations = "data/decorations/mainmenu.xml";
    static constexpr float kSliderSeconds = 0.1f;

    MainMenuScreen();
    ~MainMenuScreen() override;

    void OnUncovered() override;

    Window GetActiveWindow() const { return window_; }
    const std::string& GetTypedName() const { return typed_; }
    // The typed name may be taken (what "CreateProfileOk" shows).
    bool CanCreate() const;
    // Takes a typed character or key as the keyboard would give it.
    void Type(std::u16string_view text);
    void PressKey(std::string_view key);

protected:
    std::string GetDecorationsPath() const override { return kDecorations; }
    void OnMenuInitialized() override;
    void UpdateMenu(double dt) override;
    void OnKey(kesto::input::InputEvent& event) override;

private:
    void Bind(std::string_view button, Window window, std::function<void()> action);
    void BindOptional(std::string_view button, Window window, std::function<void()> action);
    void SetActiveWindow(Window window);
    void Show(std::string_view node, bool visible);

    // Button actions.
    void PlayStandard();
    void PlayZen();
    void ClickOnly();
    void GoLike();
    void GoLeaderboards();
    void GoAchievements();
    void GoStore();
    void GoCredits();
    void ToggleFullscreen();
    void ToggleCursor();
    void OpenProfiles();
    void CloseProfiles();
    void OpenCreate();
    void AskDelete();
    void SelectProfile(int index);
    void CreateOk();
    void CloseCreate();
    void DeleteYes();
    void CloseDialog();
    void OpenSound();
    void SoundOk();
    void SoundCancel();
    void Close();

    void BuildEye();
    void RefreshOptions();
    void RefreshProfiles();
    void RefreshWelcome();
    void RefreshName();
    void MoveHead(kesto::lib3d::node::Node* head, kesto::Vector3f start,
                  kesto::lib3d::node::Node* end, double value);
    void OnMusicSlider(double value);
    void OnSoundSlider(double value);
    kesto::WideString Text(std::string_view key) const;

    MenuProfiles& profiles_;
    std::vector<std::pair<game::controls::Control*, Window>> window_buttons_;
    Window window_ = Window::Main;
    std::string typed_;
    kesto::lib3d::node::Node* music_head_ = nullptr;
    kesto::lib3d::node::Node* sound_head_ = nullptr;
    kesto::lib3d::node::Node* music_end_ = nullptr;
    kesto::lib3d::node::Node* sound_end_ = nullptr;
    kesto::Vector3f music_start_{0, 0, 0};
    kesto::Vector3f sound_start_{0, 0, 0};
    float saved_music_ = 1;
    float saved_sound_ = 1;
    bool initialized_ = false;
    bool zen_open_ = false;
    // The mascot beside the logo looks about and blinks.
    std::unique_ptr<kesto::animate::Animation> eye_;
};

} // namespace tarbell::screens
