/*
 * Runs the main menu and the windows laid over it. Every button goes through Bind, which records
 * the window it belongs to, and SetActiveWindow enables only the buttons of the window on top.
 * Opening a window shows its nodes and switches window_; closing hides them and returns to Main or
 * ProfileSelect. Profile, volume, fullscreen and cursor changes go through the shared MenuProfiles
 * and are saved. RefreshOptions reapplies the stored options to the host and the menu when the
 * menu is built or uncovered.
 */
#include "main_menu_screen.h"

#include "game/animation/animation_player.h"
#include "game/animation/base_animation.h"
#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "game/text_service.h"
#include "kesto/animate/animation.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/resource/filesystem_string.h"
#include "menu_profiles.h"
#include "meta/level_profile.h"

namespace tarbell::screens {

using kesto::lib3d::node::Node;

namespace {

constexpr const char* kMusic = "data/music/main_theme";
// kHeadMove names the slide of a volume head; kHeadScale names its growth while the slider is
// pressed.
constexpr const char* kHeadMove = "MenuSliderHead";
constexpr const char* kEyeAtlas = "data/mainmenu/logo_eye.atlas";
constexpr const char* kEyeAnimation = "mainmenu/logo_eye.anim";
constexpr const char* kHeadScale = "MenuSliderPress";

// Only ASCII letters and digits may go into a typed profile name.
bool IsNameCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

// profiles_ refers to the current MenuProfiles for the screen's whole lifetime.
MainMenuScreen::MainMenuScreen() : profiles_(MenuProfiles::Current()) {}

// Stops the head animations that still point at this screen's nodes.
MainMenuScreen::~MainMenuScreen() {
    game::AnimationPlayer& player = game::AnimationPlayer::Instance();
    for (Node* head : {music_head_, sound_head_})
        if (head) {
            player.Stop(head, kHeadMove);
            player.Stop(head, kHeadScale);
        }
}

// Each bound button is remembered with its window, so SetActiveWindow can enable it only while
// that window is on top.
void MainMenuScreen::Bind(std::string_view button, Window window, std::function<void()> action) {
    game::controls::Control& control = GetButtonControl(button);
    control.As<game::controls::Button>()->OnClickListeners().Add(
        [action = std::move(action)](game::controls::Point) { action(); });
    window_buttons_.emplace_back(&control, window);
}

// Buttons the screen lacks are skipped rather than looked up and bound.
void MainMenuScreen::BindOptional(std::string_view button, Window window,
                                  std::function<void()> action) {
    if (GetScreen().FindControl(kesto::Atom(button)))
        Bind(button, window, std::move(action));
}

void MainMenuScreen::OnMenuInitialized() {
    Host().PlayMusic(kMusic);

    // call wraps a member function into a callable that runs it on this screen.
    const auto call = [this](void (MainMenuScreen::*action)()) {
        return [this, action] { (this->*action)(); };
    };
    Bind("playButton", Window::Main, call(&MainMenuScreen::PlayStandard));
    Bind("zenButton", Window::Main, call(&MainMenuScreen::PlayZen));
    // Panels and links that lead out of the game: only their click.
    for (const char* name : {"otherRolloutButton", "optionsRolloutButton", "giftButton",
                             "moregamesButton", "subscribeButton"})
        BindOptional(name, Window::Main, call(&MainMenuScreen::ClickOnly));
    Bind("facebookButton", Window::Main, call(&MainMenuScreen::GoLike));
    Bind("leaderboardButton", Window::Main, call(&MainMenuScreen::GoLeaderboards));
    Bind("achievementsButton", Window::Main, call(&MainMenuScreen::GoAchievements));
    Bind("storeButton", Window::Main, call(&MainMenuScreen::GoStore));
    Bind("creditsButton", Window::Main, call(&MainMenuScreen::GoCredits));
    Bind("fullscreenButton", Window::Main, call(&MainMenuScreen::ToggleFullscreen));
    Bind("profileButton", Window::Main, call(&MainMenuScreen::OpenProfiles));
    Bind("profileSelectClose", Window::ProfileSelect, call(&MainMenuScreen::CloseProfiles));
    Bind("createProfileButton", Window::ProfileSelect, call(&MainMenuScreen::OpenCreate));
    Bind("deleteProfileButton", Window::ProfileSelect, call(&MainMenuScreen::AskDelete));
    // Binds "profile0" up to one below kMaxProfiles, each passing its own index.
    for (int i = 0; i < MenuProfiles::kMaxProfiles; ++i)
        Bind("profile" + std::to_string(i), Window::ProfileSelect, [this, i] { SelectProfile(i); });
    Bind("createProfileOk", Window::ProfileCreate, call(&MainMenuScreen::CreateOk));
    Bind("createProfileCancel", Window::ProfileCreate, call(&MainMenuScreen::CloseCreate));
    Bind("dialogYes", Window::DeleteQuestion, call(&MainMenuScreen::DeleteYes));
    Bind("dialogNo", Window::DeleteQuestion, call(&MainMenuScreen::CloseDialog));
    Bind("soundButton", Window::Main, call(&MainMenuScreen::OpenSound));
    Bind("soundOptionsOk", Window::Sound, call(&MainMenuScreen::SoundOk));
    Bind("soundOptionsCancel", Window::Sound, call(&MainMenuScreen::SoundCancel));
    Bind("closeButton", Window::Main, call(&MainMenuScreen::Close));

    // Without a cursor scene the pointer cannot be switched: the full-screen
    // button takes the pointer button's place.
    game::controls::Control& cursor = GetButtonControl("cursorTypeButton");
    if (Host().HasCursorNode()) {
        Bind("cursorTypeButton", Window::Main, call(&MainMenuScreen::ToggleCursor));
    } else {
        // The cursor button is never bound in this branch, so SetActiveWindow never turns it back
        // on.
        cursor.SetEnabled(false);
        if (Node* button = FindNode("CursorTypeButton")) {
            if (Node* fullscreen = FindNode("FullscreenButton"))
                fullscreen->set_position(button->get_position());
            button->set_visible(false);
        }
    }

    game::controls::Slider& music = GetSlider("musicSlider");
    game::controls::Slider& sound = GetSlider("soundSlider");
    music_head_ = &GetNode("MusicHead");
    sound_head_ = &GetNode("SoundHead");
    music_end_ = &GetNode("MusicHeadEnd");
    sound_end_ = &GetNode("SoundHeadEnd");
    // The heads' scene positions mark zero volume, and the *End nodes mark full volume.
    music_start_ = music_head_->get_position();
    sound_start_ = sound_head_->get_position();
    music.OnValueListeners().Add([this](double v) { OnMusicSlider(v); });
    sound.OnValueListeners().Add([this](double v) { OnSoundSlider(v); });
    // Pressing either slider grows its head to 1.1 over 0.1; releasing returns it to 1.
    for (auto pair : {std::pair{&music, music_head_}, std::pair{&sound, sound_head_}}) {
        game::controls::Slider* slider = pair.first;
        Node* head = pair.second;
        slider->OnPressListeners().Add([head](game::controls::Point) {
            game::AnimationPlayer::Instance().Play(
                kHeadScale,
                std::make_unique<game::ScaleAnimation>(head, 0.1f, kesto::Vector3f{1.1f, 1.1f, 1}));
        });
        slider->OnReleaseListeners().Add([head](game::controls::Point) {
            game::AnimationPlayer::Instance().Play(
                kHeadScale,
                std::make_unique<game::ScaleAnimation>(head, 0.1f, kesto::Vector3f{1, 1, 1}));
        });
    }

    BuildEye();
    // Main comes first so only its buttons start enabled. initialized_ is set before
    // RefreshOptions, so OnUncovered refreshes only a menu that has been built.
    SetActiveWindow(Window::Main);
    initialized_ = true;
    RefreshOptions();
    // The heads start where the volumes are, without sliding there.
    game::AnimationPlayer::Instance().Stop(music_head_, kHeadMove);
    game::AnimationPlayer::Instance().Stop(sound_head_, kHeadMove);
    // RefreshOptions queued slides, which are stopped above. Each head is now placed directly:
    // volume 0.5 with start.x 100 and end x 300 puts it at 200.
    for (auto [head, start, end, value] :
         {std::tuple{music_head_, music_start_, music_end_, profiles_.MusicVolume()},
          std::tuple{sound_head_, sound_start_, sound_end_, profiles_.SoundVolume()}}) {
        kesto::Vector3f p = start;
        p.x = start.x + (end->get_position().x - start.x) * value;
        head->set_position(p);
    }
}

void MainMenuScreen::UpdateMenu(double dt) {
    // The eye loops only when its sprite was found and the animation bound.
    if (eye_)
        eye_->advance_looped(dt);
    game::AnimationPlayer::Instance().Advance(float(dt));
}

void MainMenuScreen::BuildEye() {
    // Without an "EYE" sprite the menu runs without the eye, and a failed bind drops the loaded
    // animation.
    auto* eye = dynamic_cast<kesto::lib3d::node::Sprite*>(FindNode("EYE"));
    if (!eye)
        return;
    eye->set_atlas(kesto::FilesystemString(kEyeAtlas));
    eye_ = game::SharedAnimations::Instance().Load(kEyeAnimation);
    if (eye_ && !eye_->bind(*eye, true))
        eye_.reset();
}

void MainMenuScreen::OnUncovered() {
    // Coming back from a pushed screen re-reads the options and the Zen state, but only once the
    // menu has been built.
    MenuScreen::OnUncovered();
    if (initialized_)
        RefreshOptions();
}

// Only the open window's buttons are enabled; opening Sound, for example, leaves only its Ok and
// Cancel active.
void MainMenuScreen::SetActiveWindow(Window window) {
    window_ = window;
    for (auto& [control, id] : window_buttons_)
        control->SetEnabled(id == window);
    // Texts are drawn over the shade a window lays on the menu, so the
    // menu's loose texts step aside while one is open.
    const bool main = window == Window::Main;
    Show("Welcome", main);
    Show("Version", main);
    // The unlock message needs the main window and a closed Zen mode.
    Show("UnlockMessage", main && !zen_open_);
}

void MainMenuScreen::Show(std::string_view node, bool visible) {
    if (Node* n = FindNode(node))
        n->set_visible(visible);
}

kesto::WideString MainMenuScreen::Text(std::string_view key) const {
    if (const auto* texts = GetHost().GetService<game::TextService>())
        return texts->Lookup(kesto::Atom(key));
    return kesto::WideString(game::kTextNotFound);
}

// --- the buttons ---------------------------------------------------------------

void MainMenuScreen::PlayStandard() {
    Click();
    SetCurrentGameMode(GameMode::Standard);
    GetHost().GetScreenManager().Exit("Game");
}

void MainMenuScreen::PlayZen() {
    // While Zen is closed the button does nothing, not even a click.
    if (!profiles_.ZenOpen())
        return;
    Click();
    SetCurrentGameMode(GameMode::Zen);
    GetHost().GetScreenManager().Exit("Game");
}

void MainMenuScreen::ClickOnly() {
    Click();
}

void MainMenuScreen::GoLike() {
    Click();
    GetHost().GetScreenManager().ExitPush("Like");
}

void MainMenuScreen::GoLeaderboards() {
    Click();
    GetHost().GetScreenManager().ExitPush("Leaderboards");
}

void MainMenuScreen::GoAchievements() {
    Click();
    GetHost().GetScreenManager().ExitPush("Achievements");
}

void MainMenuScreen::GoStore() {
    Click();
    GetHost().GetScreenManager().ExitPush("Store");
}

void MainMenuScreen::GoCredits() {
    Click();
    GetHost().GetScreenManager().ExitPush("Credits");
}

void MainMenuScreen::ToggleFullscreen() {
    Click();
    // The frame and the saved option follow what the host reports afterwards, so a refused change
    // is not stored.
    const bool on = !Host().IsFullscreen();
    Host().SetFullscreen(on);
    if (Node* button = FindNode("FullscreenButton"))
        SetNodeFrame(*button,
                     Host().IsFullscreen() ? "button_fullscreen_on" : "button_fullscreen_off");
    profiles_.SetFullscreen(Host().IsFullscreen());
    profiles_.Save();
}

void MainMenuScreen::ToggleCursor() {
    Click();
    // Turning the system cursor on is always attempted, but turning it off needs the cursor scene.
    // The stored option is whatever the host ends up using.
    const bool requested = !Host().UsesSystemCursor();
    if (requested || Host().HasCursorNode())
        Host().SetSystemCursor(requested);
    profiles_.SetCursorOption(Host().UsesSystemCursor());
    profiles_.Save();
}

void MainMenuScreen::OpenProfiles() {
    Click();
    Show("ProfileMenu", true);
    Show("SelectWindow", true);
    SetActiveWindow(Window::ProfileSelect);
    RefreshProfiles();
}

void MainMenuScreen::CloseProfiles() {
    Click();
    Show("SelectWindow", false);
    SetActiveWindow(Window::Main);
    profiles_.Save();
    RefreshOptions();
}

void MainMenuScreen::OpenCreate() {
    // The create window does not open once the profile limit is reached.
    if (profiles_.Count() >= MenuProfiles::kMaxProfiles)
        return;
    Click();
    Show("ProfileMenu", true);
    Show("CreateWindow", true);
    typed_.clear();
    RefreshName();
    SetActiveWindow(Window::ProfileCreate);
}

void MainMenuScreen::AskDelete() {
    // The last remaining profile cannot be deleted.
    if (profiles_.Count() < 2)
        return;
    Click();
    Node& dialog = GetNode("YesNoDialog");
    if (Node* text = dialog.find_node(kesto::Atom("Text"), true)) {
        // The question names the current profile, which is the one DeleteYes deletes.
        const std::string name = profiles_.Name(profiles_.CurrentIndex());
        SetNodeText(*text, game::FormatText(Text("delete_player"),
                                            kesto::to_wide(name, "MainMenuScreen::AskDelete")));
    }
    dialog.set_visible(true);
    SetActiveWindow(Window::DeleteQuestion);
}

void MainMenuScreen::SelectProfile(int index) {
    Click();
    // An index past the existing profiles only clicks and refreshes.
    if (index < profiles_.Count())
        profiles_.Select(index);
    RefreshProfiles();
}

void MainMenuScreen::CreateOk() {
    // The button is hidden while the name cannot be taken; a click on the
    // spot where it would be must not create anything.
    if (!CanCreate())
        return;
    Click();
    profiles_.Create(typed_);
    profiles_.Save();
    CloseCreate();
}

void MainMenuScreen::CloseCreate() {
    // Clearing the typed name means the next opening starts empty. CreateOk also comes through
    // here after creating.
    typed_.clear();
    RefreshName();
    Show("CreateWindow", false);
    SetActiveWindow(Window::ProfileSelect);
    RefreshProfiles();
}

void MainMenuScreen::DeleteYes() {
    Click();
    // Deletes whichever profile is current when Yes is pressed.
    profiles_.Delete(profiles_.CurrentIndex());
    profiles_.Save();
    CloseDialog();
}

void MainMenuScreen::CloseDialog() {
    Show("YesNoDialog", false);
    SetActiveWindow(Window::ProfileSelect);
    RefreshProfiles();
}

void MainMenuScreen::OpenSound() {
    Click();
    // The volumes at opening are kept for Cancel to restore.
    saved_music_ = Host().MusicVolume();
    saved_sound_ = Host().SoundVolume();
    GetSlider("musicSlider").SetValue(saved_music_);
    GetSlider("soundSlider").SetValue(saved_sound_);
    Show("SoundWindow", true);
    SetActiveWindow(Window::Sound);
}

void MainMenuScreen::SoundOk() {
    Click();
    Show("SoundWindow", false);
    SetActiveWindow(Window::Main);
    // Ok only saves, because the sliders already applied their values while moving.
    profiles_.Save();
}

void MainMenuScreen::SoundCancel() {
    Click();
    Show("SoundWindow", false);
    SetActiveWindow(Window::Main);
    // Cancel routes the saved values through the slider handlers, so the host, the profile and the
    // heads all return to them.
    OnMusicSlider(saved_music_);
    OnSoundSlider(saved_sound_);
    profiles_.Save();
}

void MainMenuScreen::Close() {
    Click();
    Host().RequestClose();
}

// --- refreshing ----------------------------------------------------------------

void MainMenuScreen::RefreshOptions() {
    // Applies the stored volumes to the host and slides the heads to them. It also sets the Zen
    // button and unlock message, fullscreen and the cursor, then refreshes the welcome text.
    MenuHost& host = Host();
    profiles_.RaiseBestTotal(GameMode::Standard);
    profiles_.ApplyOptions();
    host.SetMusicVolume(profiles_.MusicVolume());
    host.SetSoundVolume(profiles_.SoundVolume());
    MoveHead(music_head_, music_start_, music_end_, profiles_.MusicVolume());
    MoveHead(sound_head_, sound_start_, sound_end_, profiles_.SoundVolume());

    zen_open_ = profiles_.ZenOpen();
    if (Node* button = FindNode("ZenButton"))
        SetNodeFrame(*button, zen_open_ ? "button_zen" : "button_zen_off");
    Show("UnlockMessage", !zen_open_ && window_ == Window::Main);

    // Fullscreen changes only if the host does not fix the window mode and its state differs from
    // the profile.
    if (!host.IsWindowModeFixed() && host.IsFullscreen() != profiles_.Fullscreen())
        host.SetFullscreen(profiles_.Fullscreen());
    if (Node* button = FindNode("FullscreenButton"))
        SetNodeFrame(*button,
                     host.IsFullscreen() ? "button_fullscreen_on" : "button_fullscreen_off");
    // The cursor switches only when it differs from the option and either the system cursor is
    // wanted or a cursor scene exists.
    if (profiles_.CursorOption() != host.UsesSystemCursor() &&
        (profiles_.CursorOption() || host.HasCursorNode()))
        host.SetSystemCursor(profiles_.CursorOption());
    RefreshWelcome();
}

void MainMenuScreen::RefreshProfiles() {
    const int count = profiles_.Count();
    // Create and delete are enabled only while the selection window is on top, so they stay
    // disabled under the create and delete windows.
    if (window_ == Window::ProfileSelect) {
        GetButtonControl("createProfileButton").SetEnabled(count < MenuProfiles::kMaxProfiles);
        GetButtonControl("deleteProfileButton").SetEnabled(count > 1);
    }
    const int current = profiles_.CurrentIndex();
    for (int i = 0; i < MenuProfiles::kMaxProfiles; ++i) {
        Node* row = FindNode("Profile" + std::to_string(i));
        if (!row)
            continue;
        // The current row gets one picture and every other row the other. Rows past the profile
        // count get empty names.
        SetNodePicture(*row, i == current ? "data/profilemenu/button_profile_unselect"
                                          : "data/profilemenu/button_profile_select");
        if (Node* name = row->find_node(kesto::Atom("Name"), true))
            SetNodeText(*name, i < count ? profiles_.Name(i) : std::string());
    }
    RefreshWelcome();
}

void MainMenuScreen::RefreshWelcome() {
    if (Node* welcome = FindNode("Welcome")) {
        const std::string name = profiles_.Name(profiles_.CurrentIndex());
        SetNodeText(*welcome,
                    game::FormatText(Text("welcome"),
                                     kesto::to_wide(name, "MainMenuScreen::RefreshWelcome")));
    }
}

void MainMenuScreen::RefreshName() {
    if (Node* input = FindNode("NameInput"))
        SetNodeText(*input, typed_);
    // Ok shows only for a name that can be created, and the warning only for a typed name that
    // already exists.
    Show("CreateProfileOk", CanCreate());
    Show("NameWarning", !typed_.empty() && profiles_.NameExists(typed_));
}

bool MainMenuScreen::CanCreate() const {
    // Needs a valid, unused name and room for another profile.
    return IsValidProfileName(typed_) && !profiles_.NameExists(typed_) &&
           profiles_.Count() < MenuProfiles::kMaxProfiles;
}

void MainMenuScreen::MoveHead(Node* head, kesto::Vector3f start, Node* end, double value) {
    if (!head || !end)
        return;
    kesto::Vector3f target = head->get_position();
    // x is interpolated linearly: value 0.25 with start 100 and end 500 gives 200, while y and z
    // stay where the head is.
    target.x = float(start.x + (end->get_position().x - start.x) * value);
    game::AnimationPlayer::Instance().Play(
        kHeadMove, std::make_unique<game::MoveAnimation>(head, kSliderSeconds, target));
}

void MainMenuScreen::OnMusicSlider(double value) {
    MoveHead(music_head_, music_start_, music_end_, value);
    // Each slider move sets the host and the profile at once; saving waits for Ok or Cancel.
    Host().SetMusicVolume(float(value));
    profiles_.SetMusicVolume(float(value));
}

void MainMenuScreen::OnSoundSlider(double value) {
    MoveHead(sound_head_, sound_start_, sound_end_, value);
    Host().SetSoundVolume(float(value));
    profiles_.SetSoundVolume(float(value));
}

// --- the keyboard --------------------------------------------------------------

void MainMenuScreen::OnKey(kesto::input::InputEvent& event) {
    if (event.device != "Keyboard")
        return;
    if (event.kind == kesto::input::kPressed && event.control == "Esc") {
        // Esc closes the window on top, as its cancel button would.
        switch (window_) {
        case Window::ProfileSelect:
            CloseProfiles();
            break;
        case Window::ProfileCreate:
            CloseCreate();
            break;
        case Window::DeleteQuestion:
            CloseDialog();
            break;
        case Window::Sound:
            SoundCancel();
            break;
        // On the main window Esc is left unhandled.
        case Window::Main:
            return;
        }
        event.handled = true;
        return;
    }
    // All other keys matter only while a profile name is being typed.
    if (window_ != Window::ProfileCreate)
        return;
    if (event.kind == kesto::input::kCharacter) {
        // Text arrives as kCharacter events and keys as kPressed events, and both are consumed
        // here.
        Type(event.text);
        event.handled = true;
    } else if (event.kind == kesto::input::kPressed) {
        PressKey(event.control);
        event.handled = true;
    }
}

void MainMenuScreen::Type(std::u16string_view text) {
    // Characters outside letters and digits, or past the length limit, are dropped one at a time:
    // typing "a b!" gives "ab".
    for (char16_t c : text)
        if (typed_.size() < MenuProfiles::kMaxNameLength && IsNameCharacter(c))
            typed_.push_back(char(c));
    RefreshName();
}

void MainMenuScreen::PressKey(std::string_view key) {
    // Backspace removes the last character if there is one; Enter creates only when CanCreate
    // allows it.
    if (key == "BackSpace") {
        if (!typed_.empty())
            typed_.pop_back();
        RefreshName();
    } else if (key == "Enter") {
        if (CanCreate())
            CreateOk();
    }
}

} // namespace tarbell::screens
