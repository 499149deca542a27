#include "tarbell_application.h"

#include "game/flow/flow.h"
#include "game/game_definition.h"
#include "game/root.h"
#include "game/screen.h"
#include "game/screen_manager.h"
#include "game/text_service.h"
#include "gameplay/balance.h"
#include "kesto/animate/soul.h"
#include "kesto/gluck.h"
#include "kesto/input/input.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/logs/log.h"
#include "kesto/noise/manager.h"
#include "kesto/resource/loader.h"
#include "kesto/resource/resource.h"
#include "kesto/text.h"
#include "kesto/xml/object.h"
#include "kesto/xml/stream_resource.h"
#include "quit_dialog.h"
#include "screens/backends.h"
#include "screens/game_screen.h"
#include "sound/sound_cues.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace tarbell {

namespace {

TarbellApplication* g_application = nullptr;

constexpr const char* kInitialize = "TarbellApplication::Initialize";
constexpr const char* kLoadingScene = "data/loading/loading.scene";
constexpr double kLongestStep = 0.1; // seconds the screens advance at most per frame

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
    else
        resource::install_manager_factory(&resource::game_manager);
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
    if (input_trace_)
        if (auto* input = kesto::input::Manager::find())
            input->RemoveListener(input_trace_.get());
    // The profile store and the preloaded assets go first once they exist;
    // then the loading scene, the screens and the definition.
    // The cue service holds channels of the sound back ends made before us.
    if (sound_)
        SoundCueService::Shutdown();
    quit_dialog_.reset();
    loading_root_.clear_children();
    root_.reset();
    definition_.reset();
    if (g_application == this)
        g_application = nullptr;
}

TarbellApplication* TarbellApplication::Instance() {
    return g_application;
}

void TarbellApplication::Initialize(const std::string& path) {
    // The sound values of the settings, the tutorial node types, the menu
    // music and the asset preloader join here as they are built.
    std::srand(static_cast<unsigned>(platform().counter() & 0xffffffffu));

    auto definition = std::make_unique<game::GameDefinition>();
    RegisterBackends(definition->GetBackendFactory());
    if (setup_.extra_backends)
        setup_.extra_backends(definition->GetBackendFactory());
    definition->Load(kesto::FilesystemString(path));
    definition_ = std::move(definition);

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

    // The player's sound options join here with the profiles; until then
    // both switches stay on at full volume.
    if (sound_)
        SoundCueService::Instance().PlayMusic(MainTheme);

    // The player's cursor option joins here with the profiles.
    const bool scene_has_cursor = cursor_node() != nullptr;
    SetSystemCursor(!scene_has_cursor);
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
    fullscreen_pending_ = GetDisplay().WantsFullscreen();
}

bool TarbellApplication::Update(double dt) {
    if (!running_)
        return false;
    ++frame_;
    total_time_ += dt;
    if (fullscreen_pending_) {
        fullscreen_pending_ = false;
        window().set_fullscreen(true);
    }
    if (sound_) {
        // Real seconds, unclamped: the mixer's streams must not starve.
        kesto::noise::Manager::get_hardware().update(float(dt));
        kesto::noise::Manager::update();
        SoundCueService::Instance().Update(float(dt));
    }
    if (largest_pending() == 0) {
        dt = std::min(dt, kLongestStep);
        if (quit_dialog_ && quit_dialog_->IsOpen())
            quit_dialog_->Update(dt);
        kesto::input::Manager::instance().Dispatch();
        if (root_) {
            root_->Update(dt);
            NoteScreenChange();
        }
    }
    return kesto::lib3d::Application::Update(dt);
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
    Update(0);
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

} // namespace tarbell
