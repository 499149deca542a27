#include "tarbell_application.h"

#include "game/flow/flow.h"
#include "game/game_definition.h"
#include "game/root.h"
#include "game/screen.h"
#include "game/screen_manager.h"
#include "game/text_service.h"
#include "gameplay/balance.h"
#include "gameplay/gameplay_random.h"
#include "gameplay/played_level.h"
#include "kesto/animate/soul.h"
#include "kesto/gluck.h"
#include "kesto/input/hard/window.h"
#include "kesto/input/input.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/particles/particle_system.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/logs/log.h"
#include "kesto/noise/manager.h"
#include "kesto/resource/loader.h"
#include "kesto/resource/resource.h"
#include "kesto/text.h"
#include "kesto/xml/object.h"
#include "kesto/xml/stream_resource.h"
#include "achievements/achievement_popup.h"
#include "achievements/cheat_words.h"
#include "level/level.h"
#include "meta/profile_manager.h"
#include "quit_dialog.h"
#include "screens/backends.h"
#include "scenery/preloaded_pictures.h"
#include "scenery/level_scenery.h"
#include "screens/game_screen.h"
#include "screens/menu_screen.h"
#include "screens/profile_progress.h"
#include "sound/sound_cues.h"
#include "tutorial/tutorial_nodes.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace tarbell {

namespace {

// A menu's animated background: the decorations of its document, laid out
// like a level's over the design screen, whose centre is the menu's origin.
class MenuScenery : public screens::MenuDecorations {
public:
    MenuScenery(const std::string& document, kesto::lib3d::node::Node& parent,
                kesto::Vector2i screen) {
        ScenerySetup setup;
        setup.metrics = FieldMetrics::Read();
        setup.displaySize = {float(screen.x), float(screen.y)};
        setup.pictures = PictureMode::Required;
        scenery_ = LoadDecorationsScenery(document, setup);
        origin_ = new kesto::lib3d::node::Node(kesto::Atom("DecorationsOrigin"), &parent);
        origin_->set_position(
            {-setup.displaySize.x * 0.5f + setup.metrics.offsetX, -setup.displaySize.y * 0.5f, 0});
        scenery_->Attach(*origin_);
    }
    void Update(double dt) override { scenery_->Update(float(dt)); }

private:
    std::unique_ptr<DecorationsScenery> scenery_;
    kesto::lib3d::node::Node* origin_ = nullptr;
};

screens::ProfileProgress& Progress() {
    static screens::ProfileProgress progress;
    return progress;
}

TarbellApplication* g_application = nullptr;

constexpr const char* kInitialize = "TarbellApplication::Initialize";
constexpr const char* kLoadingScene = "data/loading/loading.scene";
constexpr double kLongestStep = 0.1;       // seconds the screens advance at most per frame
constexpr const char* kPlayEntry = "Game"; // the flow entry "--play" starts at

template <class T> std::shared_ptr<void> own(std::unique_ptr<T> p) {
    return std::shared_ptr<T>(std::move(p));
}

} // namespace

// ---- services ----------------------------------------------------------------

detail::TarbellServices::TarbellServices(kesto::platform::Platform& platform,
                                         const ShellSetup& setup) {
    using namespace kesto;
    auto keep = [this](std::shared_ptr<void> owner) {
        if (owner)
            made.push_back(std::move(owner));
    };
    // 1. The sound device list.
    if (setup.sound_devices)
        keep(setup.sound_devices());
    // 2. The log; the program may have made it already, to log its last line.
    if (!logs::log_exists())
        keep(own(std::make_unique<logs::LogCreator>()));
    // 3. The file system.
    if (setup.file_system)
        setup.file_system();
    else {
        // Beside the program in a build tree, share/tarbell/ when installed.
        const std::string data = resource::game_data_folder(TARBELL_INSTALLED_DATA);
        resource::install_manager_factory([data] { return resource::game_manager_at(data); });
        logs::log_if_exists("Data folder: " + data + "\n");
    }
    // 4. The loader thread; 5. the animation registry.
    keep(own(std::make_unique<resource::ActiveMultithreaded>()));
    keep(own(std::make_unique<animate::Soul::Creator>()));
    // 6. (no registry of its own here)
    // 7. The sound manager.
    if (setup.sound_manager)
        keep(setup.sound_manager());
    // 8.–10. Rendering devices, the window, input.
    if (!setup.devices)
        throw Gluck("TarbellApplication::TarbellApplication", "No rendering devices given");
    std::unique_ptr<DeviceServices> owner = setup.devices(platform);
    devices = owner.get();
    keep(own(std::move(owner)));
    // 11. The sound back ends.
    if (setup.sound_back_ends)
        keep(setup.sound_back_ends());
    // 12. The node types.
    lib3d::node::register_engine_node_types();
    tarbell::RegisterTutorialNodeTypes();
}

detail::TarbellServices::~TarbellServices() {
    while (!made.empty())
        made.pop_back();
}

// ---- the application ---------------------------------------------------------------

// Logs the left mouse button with the frame it is handled in.
class TarbellApplication::InputTrace : public kesto::input::Listener {
public:
    explicit InputTrace(const TarbellApplication& application) : application_(application) {}
    void OnEvent(kesto::input::InputEvent& event) override {
        if (event.device != "Mouse" || event.control != "Left Button")
            return;
        kesto::logs::log_if_exists("Frame " + std::to_string(application_.GetFrameNumber()) +
                                   ": Left Button " +
                                   (event.kind == kesto::input::kPressed ? "down" : "up") + "\n");
    }

private:
    const TarbellApplication& application_;
};

TarbellApplication::TarbellApplication(kesto::platform::Platform& platform, std::string title,
                                       std::string command_line, ShellSetup setup)
    : detail::TarbellServices(platform, setup), kesto::lib3d::Application(
                                                    platform, std::move(title),
                                                    std::move(command_line), false, setup.video),
      setup_(std::move(setup)) {
    g_application = this;
    sound_ = static_cast<bool>(setup_.sound_back_ends);
    set_show_system_cursor(false);
}

TarbellApplication::~TarbellApplication() {
    if (recorder_) {
        recorder_->Write({.frame = std::max(1L, input_frame_), .kind = ReplayKind::End});
        recorder_->Flush();
    }
    if (root_ && (recorder_ || Replaying() || !setup_.testing.play.empty()))
        NoteLevelState();
    if (input_trace_)
        if (auto* input = kesto::input::Manager::find())
            input->RemoveListener(input_trace_.get());
    // The players' progress is saved first, while the sound service still
    // knows the switches; then the preloaded pictures, the loading scene,
    // the screens and the definition.
    if (profiles_ready_) {
        screens::MenuScreen::SetDecorationsFactory({});
        if (PlayerProgress::Installed() == &Progress())
            PlayerProgress::Install(nullptr);
        if (sound_)
            ProfileManager::Instance()->SaveCurrent();
        else
            ProfileManager::Instance()->SaveCurrentKeepingSwitches();
    }
    if (cheat_words_listening_)
        if (auto* input = kesto::input::Manager::find())
            input->RemoveListener(&CheatWordService::Instance());
    preloaded_.reset();
    // The cue service holds channels of the sound back ends made before us.
    if (sound_)
        SoundCueService::Shutdown();
    quit_dialog_.reset();
    loading_root_.clear_children();
    root_.reset();
    definition_.reset();
    // The profiles go once no screen (a game's achievements) refers to them.
    if (profiles_ready_)
        ProfileManager::Instance(false);
    if (!setup_.testing.play.empty())
        SetPlayedLevelFile({});
    if (g_application == this)
        g_application = nullptr;
}

TarbellApplication* TarbellApplication::Instance() {
    return g_application;
}

void TarbellApplication::Initialize(const std::string& path) {
    // The sound values of the settings, the tutorial node types, the menu
    // music and the asset preloader join here as they are built.
    SeedRandomGenerators();
    if (!setup_.testing.record.empty() && !recorder_)
        recorder_ = std::make_unique<ReplayWriter>(setup_.testing.record);

    auto definition = std::make_unique<game::GameDefinition>();
    RegisterBackends(definition->GetBackendFactory());
    if (setup_.extra_backends)
        setup_.extra_backends(definition->GetBackendFactory());
    definition->Load(kesto::FilesystemString(path));
    definition_ = std::move(definition);
    StartAtPlayedLevel();

    if (const char* trace = std::getenv("TARBELL_TRACE_INPUT");
        trace && std::string_view(trace) == "1" && !input_trace_) {
        // Ahead of the screens' own listeners, so it sees every click.
        input_trace_ = std::make_unique<InputTrace>(*this);
        kesto::input::Manager::instance().AddListener(input_trace_.get());
    }
    root_.reset();
    root_ = definition_->CreateRoot(this);
    root_->SetFlush([this](kesto::lib3d::hard::Hardware&, kesto::lib3d::hard::RenderList& list) {
        GetDisplay().DrawList(list);
    });
    NoteScreenChange();

    change_cursor(definition_->GetCursorPath(), true);
    LoadLoadingScene();
    (void)Balance::Instance();

    // The pictures every screen shares stay loaded for the whole run.
    if (!preloaded_ && setup_.preload_pictures)
        preloaded_ = std::make_unique<PreloadedPictures>(PreloadedPictures::Set::Application,
                                                         PictureMode::Optional);

    // The current player's options: volumes and switches, the window mode
    // (unless the command line fixed it) and the pointer.
    ProfileManager& profiles = *ProfileManager::Instance();
    const PlayerProfile& player = profiles.Current();
    if (sound_) {
        profiles.ApplyOptions();
        SoundCueService::Instance().PlayMusic(MainTheme);
    }
    profiles_ready_ = true;
    // The saved players, unless a test handed the game one of its own.
    if (!PlayerProgress::Installed())
        PlayerProgress::Install(&Progress());
    screens::MenuScreen::SetDecorationsFactory(
        [this](const std::string& document, kesto::lib3d::node::Node& parent)
            -> std::unique_ptr<screens::MenuDecorations> {
            return std::make_unique<MenuScenery>(document, parent, GetScreenSize());
        });
    achievement_popup::Install();
    if (!cheat_words_listening_) {
        kesto::input::Manager::instance().AddListener(&CheatWordService::Instance());
        cheat_words_listening_ = true;
    }

    const bool scene_has_cursor = cursor_node() != nullptr;
    SetSystemCursor(!scene_has_cursor || player.cursorOption);
}

void TarbellApplication::SeedRandomGenerators() {
    const std::optional<std::uint32_t>& asked = setup_.testing.seed;
    seed_ = asked ? *asked : static_cast<std::uint32_t>(platform().counter() & 0xffffffffu);
    std::srand(seed_);
    GameplayRandom::Shared().Seed(seed_);
    // The particles' own generator starts the same in every run unless a
    // seed is asked for: their look never differs for a player.
    if (asked)
        kesto::lib3d::particles::seed_random(seed_);
    kesto::logs::log_if_exists("Random seed " + std::to_string(seed_) + "\n");
}

void TarbellApplication::StartAtPlayedLevel() {
    const std::string& file = setup_.testing.play;
    if (file.empty())
        return;
    game::flow::FlowDefinition* flow_definition = definition_->GetFlowDefinition();
    game::flow::Manager* flow = flow_definition ? flow_definition->GetManager() : nullptr;
    if (!flow || !flow->FindEntry(kPlayEntry))
        throw kesto::GluckBadResource(kInitialize,
                                      std::string("The screen flow has no entry \"") + kPlayEntry +
                                          "\" to play a level file in",
                                      file);
    flow->SetStartName(kPlayEntry);
    SetPlayedLevelFile(file);
}

void TarbellApplication::RegisterBackends(game::ScreenBackendFactory& factory) {
    // The order of registration is the game's; each name once.
    for (const char* name :
         {"SplashScreen", "MainMenuScreen", "StoreScreen", "ZenStoreScreen", "GameScreen",
          "LevelSelectScreen", "LeaderboardsScreen", "AchievementsScreen", "CreditsScreen",
          "LikeScreen", "LoadingScreen", "GameCompleteScreen"})
        factory.RegisterBackendCreator(name, screens::BackendCreator(name));
}

void TarbellApplication::LoadLoadingScene() {
    using kesto::GluckBadResource;
    auto stream = kesto::resource::create_resource(kesto::FilesystemString(kLoadingScene));
    if (!stream)
        throw GluckBadResource(kInitialize, "Failed to load", kLoadingScene);
    bool parsed = false;
    try {
        kesto::xml::StreamResource parser(std::move(stream));
        kesto::xml::Root wrapper(loading_root_, "Scene");
        parsed = parser.ParseObject(wrapper);
    } catch (const GluckBadResource&) {
        throw;
    } catch (const kesto::Gluck& error) {
        kesto::logs::log_if_exists(std::string(error.what()) + "\n");
    }
    if (!parsed)
        throw GluckBadResource(kInitialize, "Parse failed", kLoadingScene);
}

void TarbellApplication::NoteScreenChange() {
    game::ScreenManager& manager = root_->GetScreenManager();
    const game::Screen* screen = manager.GetCurrentScreen();
    if (screen == shown_screen_)
        return;
    shown_screen_ = screen;
    const std::string entry = manager.GetCurrentEntry() ? manager.GetCurrentEntry()->GetName() : "";
    kesto::logs::log_if_exists("Frame " + std::to_string(frame_) + ": screen \"" + entry + "\"\n");
}

kesto::Vector2i TarbellApplication::GetScreenSize() const {
    if (!definition_)
        return {0, 0};
    return {int(definition_->GetScreenWidth()), int(definition_->GetScreenHeight())};
}

void TarbellApplication::FitWindow() {
    window().fit(GetScreenSize());
    window().centre();
    // Full screen once the window is up (the first frame): a window system
    // without a window manager (a bare X server) does not size a window to
    // the desktop before it has been shown and its first events handled.
    // The saved option decides unless the command line asked for a window.
    fullscreen_pending_ = GetDisplay().WantsFullscreen() &&
                          (!profiles_ready_ || ProfileManager::Instance()->Current().fullscreen);
}

bool TarbellApplication::Update(double dt) {
    if (!running_)
        return false;
    const double measured = dt;
    if (setup_.testing.fixed_dt && !extra_update_)
        dt = *setup_.testing.fixed_dt;
    ++frame_;
    total_time_ += dt;
    if (fullscreen_pending_) {
        fullscreen_pending_ = false;
        window().set_fullscreen(true);
    }
    if (sound_) {
        // Real seconds, unclamped: the mixer's streams must not starve.
        kesto::noise::Manager::get_hardware().update(float(measured));
        kesto::noise::Manager::update();
        SoundCueService::Instance().Update(float(measured));
    }
    if (largest_pending() == 0) {
        dt = std::min(dt, kLongestStep);
        if (quit_dialog_ && quit_dialog_->IsOpen())
            quit_dialog_->Update(dt);
        // The update of a deactivation is no frame of its own: recorded
        // input waits for the next frame, where the replay delivers it.
        if (!extra_update_) {
            ++input_frame_;
            FeedReplay();
            if (recorder_)
                for (const ReplayEvent& event : unrecorded_)
                    recorder_->Write(event);
            unrecorded_.clear();
        }
        if (!extra_update_ || !(recorder_ || Replaying()))
            kesto::input::Manager::instance().Dispatch();
        if (root_) {
            root_->Update(dt);
            NoteScreenChange();
            NoteLevelEnd();
        }
    }
    if (recorder_)
        recorder_->Flush();
    const bool result = kesto::lib3d::Application::Update(dt);
    if (Replaying())
        PlaceCursorAtReplayedPointer();
    return result;
}

// ---- testers' input -----------------------------------------------------------------

namespace {
kesto::input::Mouse* window_mouse() {
    auto* back_end = kesto::input::hard::window::Creator::find();
    return back_end ? back_end->mouse() : nullptr;
}
} // namespace

void TarbellApplication::Record(ReplayKind kind, int a, int b) {
    // Input that arrives now is handed to the screens in the next frame; it
    // is written once that frame has come (input after the last frame never
    // reached the game and is not written).
    if (recorder_)
        unrecorded_.push_back({.frame = input_frame_ + 1, .kind = kind, .a = a, .b = b});
}

void TarbellApplication::on_key(int virtual_key, bool down, bool repeat) {
    if (Replaying())
        return;
    Record(down ? ReplayKind::KeyDown : ReplayKind::KeyUp, virtual_key);
    kesto::lib3d::Application::on_key(virtual_key, down, repeat);
}

void TarbellApplication::on_character(char16_t unit) {
    if (Replaying())
        return;
    Record(ReplayKind::Character, int(unit));
    kesto::lib3d::Application::on_character(unit);
}

void TarbellApplication::on_mouse_move(kesto::Vector2i position) {
    if (Replaying())
        return;
    // Recorded in design pixels, as the mouse device sees the pointer, so a
    // replay does not depend on the window's size.
    const kesto::Vector2i logical =
        kesto::WindowCreator::find() ? window().to_logical(position) : position;
    Record(ReplayKind::Move, logical.x, logical.y);
    kesto::lib3d::Application::on_mouse_move(position);
}

void TarbellApplication::on_mouse_button(int button, bool down) {
    if (Replaying())
        return;
    Record(down ? ReplayKind::Press : ReplayKind::Release, button);
    kesto::lib3d::Application::on_mouse_button(button, down);
}

void TarbellApplication::FeedReplay() {
    const std::vector<ReplayEvent>& events = setup_.testing.replay_events;
    while (replay_next_ < events.size() && events[replay_next_].frame <= input_frame_) {
        const ReplayEvent& event = events[replay_next_++];
        switch (event.kind) {
        case ReplayKind::Move:
            if (kesto::input::Mouse* mouse = window_mouse())
                mouse->move(event.a, event.b);
            break;
        case ReplayKind::Press:
        case ReplayKind::Release:
            kesto::lib3d::Application::on_mouse_button(event.a, event.kind == ReplayKind::Press);
            break;
        case ReplayKind::KeyDown:
        case ReplayKind::KeyUp:
            kesto::lib3d::Application::on_key(event.a, event.kind == ReplayKind::KeyDown, false);
            break;
        case ReplayKind::Character:
            kesto::lib3d::Application::on_character(char16_t(event.a));
            break;
        case ReplayKind::End:
            // The recorded game ended after this frame: so does the replay.
            Exit();
            break;
        }
    }
}

void TarbellApplication::PlaceCursorAtReplayedPointer() {
    // The cursor scene follows the replayed pointer, not the real one.
    auto* camera = dynamic_cast<kesto::lib3d::node::CameraParallel*>(cursor_camera());
    kesto::input::Mouse* mouse = window_mouse();
    if (!camera || !cursor_node() || !mouse || mouse->width() <= 0 || mouse->height() <= 0)
        return;
    const double nx = double(mouse->x()) / mouse->width();
    const double ny = double(mouse->y()) / mouse->height();
    const kesto::Vector3f old = cursor_node()->get_position();
    cursor_node()->set_position(
        {float((nx - 0.5) * camera->get_width()), float((0.5 - ny) * camera->get_height()), old.z});
}

void TarbellApplication::NoteLevelState() {
    game::Screen* screen = root_->GetScreenManager().GetCurrentScreen();
    auto* game = screen ? dynamic_cast<screens::GameScreen*>(screen->GetBackend()) : nullptr;
    const Level* level = game ? game->GetLevel() : nullptr;
    if (!level)
        return;
    kesto::logs::log_if_exists("Frame " + std::to_string(input_frame_) +
                               ": level at the end: score " + std::to_string(level->Score().Get()) +
                               ", mana " + std::to_string(int(level->Mana().Get())) + ", " +
                               std::to_string(level->Shapes().size()) + " shapes, " +
                               std::to_string(level->Clicks().FinishedClicks()) + " clicks\n");
}

void TarbellApplication::NoteLevelEnd() {
    game::Screen* screen = root_->GetScreenManager().GetCurrentScreen();
    auto* game = screen ? dynamic_cast<screens::GameScreen*>(screen->GetBackend()) : nullptr;
    const Level* level = game ? game->GetLevel() : nullptr;
    if (!level || !level->IsEnded()) {
        level_end_noted_ = level_over_noted_ = false;
        return;
    }
    const LevelEndResult& end = level->EndResult();
    const std::string frame = "Frame " + std::to_string(input_frame_) + ": level ";
    if (!level_end_noted_) {
        level_end_noted_ = true;
        kesto::logs::log_if_exists(frame + (level->IsWon() ? "won" : "lost") + " (" +
                                   std::string(LevelEndReasonName(end.reason)) + "), score " +
                                   std::to_string(end.scoreAtEnd) + "\n");
    }
    if (end.reported && !level_over_noted_) {
        level_over_noted_ = true;
        kesto::logs::log_if_exists(frame + "over, final score " +
                                   std::to_string(level->Score().Get()) + "\n");
    }
}

bool TarbellApplication::Render() {
    if (largest_pending() > 0)
        return true;
    Display& display = GetDisplay();
    if (!display.BeginFrame())
        return true;
    if (root_ && root_->HasScreenStack())
        root_->Render(display.GetHardware());
    if (quit_dialog_ && quit_dialog_->IsOpen())
        quit_dialog_->Render(display);
    if (!use_system_cursor_ && cursor_camera())
        display.Draw(cursor_root(), *cursor_camera());
    display.EndFrame();
    return true;
}

void TarbellApplication::OnDeactivate() {
    active_ = false;
    if (auto* game = tarbell::screens::GameScreen::Current())
        game->SetPaused(true, true);
    ++pause_count_;
    if (sound_)
        SoundCueService::Instance().Pause();
    cursor_root().set_visible(use_system_cursor_);
    if (window().is_fullscreen() && !modal_dialog_open_)
        platform().minimize();
    set_show_system_cursor(true);
    extra_update_ = true;
    Update(0);
    extra_update_ = false;
}

void TarbellApplication::OnActivate() {
    active_ = true;
    pause_count_ = std::max(0, pause_count_ - 1);
    if (sound_)
        SoundCueService::Instance().Resume();
    cursor_root().set_visible(true);
    set_show_system_cursor(use_system_cursor_);
}

void TarbellApplication::SetSystemCursor(bool use) {
    if (use_system_cursor_ && !cursor_node())
        return;
    use_system_cursor_ = use;
    cursor_root().set_visible(!use);
    set_show_system_cursor(use);
}

bool TarbellApplication::QueryGameScreenFlag() const {
    using tarbell::screens::GameScreen;
    return !GameScreen::Current() || GameScreen::IsPausePanelShown();
}

std::string TarbellApplication::LookupText(std::string_view key) const {
    kesto::WideString text(game::kTextNotFound);
    if (root_)
        if (auto* texts = root_->GetService<game::TextService>())
            text = texts->Lookup(kesto::Atom(key));
    return kesto::to_narrow(text);
}

void TarbellApplication::OnButtonHandled() {
    if (sound_)
        SoundCueService::Instance().PlayCue(Cue::ButtonClick);
}

bool TarbellApplication::OnCloseRequest() {
    if (!running_)
        return true;
    if (quit_dialog_ && quit_dialog_->IsOpen()) {
        // Asked again while the game's own question is up: the player means
        // it, and a window must always be closable.
        return true;
    }
    set_show_system_cursor(true);
    cursor_root().set_visible(use_system_cursor_);
    Render();
    modal_dialog_open_ = true;
    const kesto::platform::MessageBoxAnswer answer =
        ask(LookupText("game_quit"), "", kesto::platform::MessageBoxIcon::question,
            kesto::platform::MessageBoxButtons::yes_no);
    modal_dialog_open_ = false;
    cursor_root().set_visible(true);
    set_show_system_cursor(use_system_cursor_);
    if (answer == kesto::platform::MessageBoxAnswer::not_shown) {
        // No system box on this desktop: ask in the game's own dialog. Yes
        // there ends the game through Exit(); until then the close waits.
        if (!quit_dialog_)
            quit_dialog_ = std::make_unique<QuitDialog>(*this);
        quit_dialog_->Open(LookupText("game_quit"), LookupText("button_yes"),
                           LookupText("button_no"));
        return false;
    }
    return answer == kesto::platform::MessageBoxAnswer::yes;
}

// --- what the menus ask of the program -------------------------------------------

bool TarbellApplication::IsFullscreen() const {
    return const_cast<TarbellApplication*>(this)->window().is_fullscreen();
}

void TarbellApplication::SetFullscreen(bool on) { window().set_fullscreen(on); }

bool TarbellApplication::IsWindowModeFixed() const {
    return command_line().find("-nofullscreen") != std::string::npos;
}

void TarbellApplication::RequestClose() {
    if (OnCloseRequest())
        Exit();
}

float TarbellApplication::MusicVolume() const {
    return sound_ ? SoundCueService::Instance().MusicVolume() : music_volume_;
}

float TarbellApplication::SoundVolume() const {
    return sound_ ? SoundCueService::Instance().SoundVolume() : sound_volume_;
}

void TarbellApplication::SetMusicVolume(float volume) {
    music_volume_ = volume;
    if (sound_)
        SoundCueService::Instance().SetMusicVolume(volume);
}

void TarbellApplication::SetSoundVolume(float volume) {
    sound_volume_ = volume;
    if (sound_)
        SoundCueService::Instance().SetSoundVolume(volume);
}

void TarbellApplication::PlayMusic(std::string_view name) {
    if (sound_)
        SoundCueService::Instance().PlayMusic(name);
}

} // namespace tarbell
