/*
 * Runs one level on the game screen. OnInitialized checks the document, binds the buttons, builds
 * the level under "Field" through BuildLevel and starts listening for input. After that, Update
 * steps the pause animation, the end window and the level with a capped time step. Host and
 * EndActions are how the level and the end window reach back into the screen: they build the HUD,
 * tutorial and scenery from the screen's own services, and route the end report and the exits back
 * to it. File-scope variables hold the state that must outlive one screen. The flags paused_,
 * confirming_, finished_, left_ and level_running_ together decide which clicks and steps go
 * through.
 */
#include "game_screen.h"

#include "achievements/achievement_collection.h"
#include "achievements/cheat_words.h"
#include "achievements/level_achievements_adapter.h"
#include "effects/particle_effects.h"
#include "game/animation/animation_player.h"
#include "game/animation/group_animation.h"
#include "game/controls/control.h"
#include "game/flow/flow.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "game/services.h"
#include "game/text_service.h"
#include "gameplay/gameplay_random.h"
#include "gameplay/level_loader.h"
#include "hud/game_hud.h"
#include "hud/player_progress.h"
#include "kesto/gluck.h"
#include "kesto/input/input.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/logs/log.h"
#include "kesto/noise/manager.h"
#include "level/background_scenery.h"
#include "level/field_pointer.h"
#include "level/level.h"
#include "scenery/level_scenery.h"
#include "scenery/preloaded_pictures.h"
#include "sound/level_sounds.h"
#include "tutorial/level_tutorial.h"

#include "gameplay/gameplay_random.h"
#include "gameplay/level_loader.h"
#include "gameplay/played_level.h"

#include "game/animation/animation_player.h"
#include "game/root.h"
#include "game/screen_manager.h"

#include "kesto/input/input.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/camera.h"
#include "sound/sound_cues.h"

#include <algorithm>

namespace tarbell::screens {

using kesto::Atom;
using kesto::Vector2f;
using kesto::Vector3f;
using kesto::lib3d::node::Node;

namespace {

// Set in OnInitialized and cleared when this screen's level ends or the screen is destroyed, so
// Current() is already null while the end window is up.
GameScreen* current_screen = nullptr;
// Set true only by the slide-in sequence's finished callback; every pause toggle and the
// destructor clear it first.
bool pause_panel_shown = false;
// Kept outside any screen so that a "Restart", which builds a new game screen, finds the same
// entry again in BuildLevel.
std::optional<LevelProfile> level_to_play;

// Enabled together only while paused with no question up; Confirm turns them off and OnNo turns
// them back on.
const char* const kPanelButtons[] = {"ReturnBTN", "ManaBTN", "ExitButton", "RestartButton",
                                     "MainMenuBTN"};
// Enabled by Confirm, and turned off by both answers.
const char* const kDialogButtons[] = {"dialogYes", "dialogNo"};
const char* const kMainTheme = "data/music/main_theme";

// The game runs silent when the program has no sound back end.
bool SoundAvailable() {
    // The returned hardware is not used: only whether the call throws a Gluck decides the answer,
    // and other exception types pass through.
    try {
        kesto::noise::Manager::get_hardware();
        return true;
    } catch (const kesto::Gluck&) {
        return false;
    }
}

// Used in place of LevelSoundCues when SoundAvailable is false, so the level can call PlayCue and
// PlayMusic without checking first.
class QuietSounds : public LevelSounds {
public:
    void PlayCue(std::string_view) override {}
    void PlayMusic(std::string_view) override {}
};

// The scene's depth of the field: the shapes lie behind the HUD and the
// windows, in front of the backdrop.
constexpr float kFieldDepth = 20.0f;
// The width of the design screen the scene's HUD and windows are laid out on.
constexpr float kLayoutWidth = 1024.0f;

} // namespace

// The host: the HUD over the screen's scene, the player's wallet, the plain
// background, the design screen as the picture size.
class GameScreen::Host : public LevelHost {
public:
    // Holds only a reference; the screen owns this Host through host_.
    explicit Host(GameScreen& screen) : screen_(screen) {}

    // The node passed in is ignored and the HUD is built on the screen's root. The raw pointer is
    // kept in hud_ before ownership passes to the level, so the screen can reach the HUD later.
    std::unique_ptr<LevelHud> CreateHud(Node&, const LevelParameters& parameters) override {
        HudSetup setup;
        setup.screenRoot = &screen_.GetRootNode();
        setup.field = screen_.field_;
        setup.animations = screen_.animations_.get();
        setup.player = &screen_.Player();
        setup.effects = screen_.effects_.get();
        setup.scale = screen_.metrics_.scale;
        game::TextService* texts = screen_.GetHost().GetService<game::TextService>();
        // Without a TextService the key itself is shown widened, so "level_quit" appears as
        // "level_quit".
        setup.text = [texts](std::string_view key) -> std::u16string {
            if (!texts)
                return kesto::to_wide(key);
            return texts->Lookup(Atom(key));
        };
        auto hud = std::make_unique<GameHud>(setup, parameters);
        screen_.hud_ = hud.get();
        return hud;
    }
    std::unique_ptr<LevelTutorial> CreateTutorial(const std::string& file) override {
        TutorialContext context;
        context.animations = screen_.animations_.get();
        context.texts = screen_.GetHost().GetService<game::TextService>();
        GameScreen& screen = screen_;
        // Asks the player on every call, so endless mana bought during the level is seen at once.
        context.endlessMana = [&screen] { return screen.Player().HasEndlessMana(); };
        auto slot = CreateLevelTutorial(file, *screen_.level_, screen_.InterfaceLayer(), context,
                                        &hints_);
        // Kept as a raw pointer; the level owns the tutorial, which is why the destructor nulls
        // tutorial_ before resetting level_.
        screen_.tutorial_ = slot.get();
        return slot;
    }
    std::unique_ptr<LevelScenery> CreateScenery(const LevelDecorations& decorations,
                                                Water& water) override {
        ScenerySetup setup;
        setup.metrics = screen_.metrics_;
        setup.displaySize = screen_.design_;
        // The sky has its own generator: the level's draws stay the same
        // as in a headless game of the same seed.
        setup.random = screen_.random_.get();
        setup.pictures = PictureMode::Required;
        return CreateLevelScenery(decorations, water, setup);
    }
    bool HasEndlessMana() const override { return screen_.Player().HasEndlessMana(); }
    int ManaPoints() const override { return screen_.Player().ManaPoints(); }
    void TakeManaPoints(int amount) override { screen_.Player().TakeManaPoints(amount); }
    void ShowProfileHint(std::string_view hint) override {
        // Without a tutorial the hint is only taken on the player's profile, and TakeHint's result
        // is dropped.
        if (screen_.tutorial_)
            screen_.tutorial_->ShowProfileHint(hint);
        else
            screen_.Player().TakeHint(hint);
    }
    Vector2f RenderSize() const override { return screen_.design_; }
    void OnLevelEndReport(Level&, int score, bool won) override {
        // OnLevelFinished ignores any report after the first.
        screen_.OnLevelFinished(score, won);
    }
    void OnMonsterBorn(Vector2f position) override {
        // Effects spawn under the field node at depth 4 in its units, and only once both the
        // effects and the field exist.
        if (screen_.effects_ && screen_.field_)
            screen_.effects_->Spawn("monster_born", *screen_.field_,
                                    {position.x, position.y, 4.0f});
    }
    void OnLightningStrike(Vector2f position) override {
        if (screen_.effects_ && screen_.field_)
            screen_.effects_->Spawn("lightning_sparks", *screen_.field_,
                                    {position.x, position.y, 4.0f});
    }

private:
    // The once-a-player hints count on the player's profile.
    class Hints : public ProfileHintCounters {
    public:
        explicit Hints(GameScreen& screen) : screen_(screen) {}
        bool TakeHint(std::string_view hint) override { return screen_.Player().TakeHint(hint); }

    private:
        GameScreen& screen_;
    };

    GameScreen& screen_;
    // Initialised from screen_, which is declared above it, so the reference is already bound;
    // reordering these members would break that.
    Hints hints_{screen_};
};

class GameScreen::EndActions : public LevelEndActions {
public:
    explicit EndActions(GameScreen& screen) : screen_(screen) {}
    void PlayClick() override { screen_.PlayClick(); }
    void TakeExit(std::string_view exit) override { screen_.TakeExit(exit); }
    void PushExit(std::string_view exit) override {
        // Stops the level stepping while another screen is pushed over this one; OnUncovered
        // starts it again unless the level is finished or paused.
        if (screen_.level_)
            screen_.level_running_ = false;
        screen_.GetHost().GetScreenManager().ExitPush(exit);
    }
    void SetLevelToPlay(const LevelProfile& record) override { GameScreen::SetLevelToPlay(record); }

private:
    GameScreen& screen_;
};

GameScreen::GameScreen() = default;

GameScreen::~GameScreen() {
    // The globals are cleared only if they still belong to this screen.
    if (current_screen == this) {
        current_screen = nullptr;
        pause_panel_shown = false;
    }
    // listening_ is true only if AddListener was called, and removal is tried only while the input
    // manager can still be found.
    if (listening_)
        if (kesto::input::Manager* manager = kesto::input::Manager::find())
            manager->RemoveListener(this);
    // The pause count was given back when the screen took its exit; at the
    // program's end the cue service has already gone and is not made again.
    if (mana_word_)
        CheatWordService::Instance().Word(CheatWordService::kManaWord).RemoveCallback(mana_word_);
    // The achievements come from the player, not from the screen, so their popups must not keep
    // pointing into this screen's nodes.
    if (achievements_)
        achievements_->SetPopupParent(nullptr);
    // The end window was given the level through SetLevel, so it goes before the level does.
    end_window_.reset();
    running_.reset();
    // The level's nodes live under the screen's root; the level goes first.
    tutorial_ = nullptr;
    level_.reset();
    achievements_adapter_.reset();
    preloaded_.reset();
}

GameScreen* GameScreen::Current() {
    return current_screen;
}
bool GameScreen::IsPausePanelShown() {
    return pause_panel_shown;
}
void GameScreen::SetLevelToPlay(const LevelProfile& record) {
    level_to_play = record;
}
void GameScreen::ClearLevelToPlay() {
    level_to_play.reset();
}
const std::optional<LevelProfile>& GameScreen::LevelToPlay() {
    return level_to_play;
}

PlayerProgress& GameScreen::Player() const {
    // Falls back on every call, so SetPlayer must come before OnInitialized for the end window,
    // which is built with Player(), to use the set player.
    return player_ ? *player_ : PlayerProgress::Current();
}

void GameScreen::BindButton(std::string_view name, std::function<void()> handler) {
    game::controls::Control* control = GetScreen().FindControl(Atom(name));
    auto* button = control ? control->As<game::controls::Button>() : nullptr;
    // A control that exists but is not a Button throws the same error as a missing one.
    if (!button)
        throw kesto::Gluck("GameScreen::BindButton", "Unable to find key " + std::string(name));
    // Handlers are added, never replaced: binding a name twice runs both handlers.
    button->OnClickListeners().Add(
        [handler = std::move(handler)](game::controls::Point) { handler(); });
}

void GameScreen::CheckDocument() {
    std::string path;
    // Errors name the file only when the current flow entry is a static resource screen; otherwise
    // the path is empty.
    if (game::flow::EntryDefinition* entry = GetHost().GetScreenManager().GetCurrentEntry())
        if (auto* reference =
                dynamic_cast<game::StaticResourceScreenReference*>(entry->GetScreenReference()))
            path = reference->GetPath().str();
    Node& root = GetRootNode();
    auto refuse = [&path](const std::string& what) {
        throw kesto::GluckBadResource("GameScreen::OnInitialized", what, path);
    };
    std::vector<std::string> names{"Pause", "Options", "YesNoDialog"};
    names.insert(names.end(), GameHud::RequiredNodes().begin(), GameHud::RequiredNodes().end());
    // All names are checked before any is cached, so the lookups at the end of this method cannot
    // return null.
    for (const std::string& name : names)
        if (!root.find_node(Atom(name), true))
            refuse("The game screen has no node \"" + name + "\"");
    for (const std::string& name : GameHud::RequiredTexts())
        if (!dynamic_cast<kesto::lib3d::node::Text*>(root.find_node(Atom(name), true)))
            refuse("The node \"" + name + "\" of the game screen is not a Text");
    // Not null: "YesNoDialog" passed the check in the loop above.
    Node* dialog = root.find_node(Atom("YesNoDialog"), true);
    if (!dynamic_cast<kesto::lib3d::node::Text*>(dialog->find_node(Atom("DialogText"), true)))
        refuse("The game screen has no Text node \"DialogText\" under \"YesNoDialog\"");
    pause_ = root.find_node(Atom("Pause"), true);
    options_ = root.find_node(Atom("Options"), true);
    dialog_ = dialog;
}

void GameScreen::OnInitialized() {
    current_screen = this;
    pause_panel_shown = false;
    sound_ = SoundAvailable();
    if (sound_)
        sounds_ = std::make_unique<LevelSoundCues>();
    else
        sounds_ = std::make_unique<QuietSounds>();
    sounds_->PlayMusic(kMainTheme);
    // Must run before the steps below, which use pause_, options_ and dialog_.
    CheckDocument();

    BindButton("dialogYes", [this] { OnYes(); });
    BindButton("dialogNo", [this] { OnNo(); });
    BindButton("PauseButton", [this] { SetPaused(true); });
    BindButton("ReturnBTN", [this] { SetPaused(false); });
    BindButton("ManaButton", [this] { OnManaButton(); });
    BindButton("ManaBTN", [this] { OnStore(); });
    BindButton("ExitButton", [this] { Confirm("level_quit", "Menu"); });
    BindButton("RestartButton", [this] { Confirm("level_restart", "Restart"); });
    BindButton("MainMenuBTN", [this] { Confirm("level_quit", "MainMenu"); });

    // Created before end_window_, which keeps a reference to it.
    end_actions_ = std::make_unique<EndActions>(*this);
    end_window_ = std::make_unique<LevelEndWindow>(GetScreen(), Player(), *end_actions_);

    EnablePanelButtons(false);
    EnableDialogButtons(false);
    metrics_ = FieldMetrics::Read();
    // The unshifted offset is kept apart, so BuildLevel adds the margin to it and never to an
    // offset that is already shifted.
    layout_offset_x_ = metrics_.offsetX;
    pause_->set_visible(false);
    options_->set_visible(false);
    const Vector3f at = options_->get_position();
    // Parks the panel off screen: with scale 1.5 it sits at x -900, and SetPaused slides it to 0
    // from there.
    options_->set_position({kOptionsHiddenX * metrics_.scale, at.y, at.z});
    dialog_->set_visible(false);

    preloaded_ = std::make_unique<PreloadedPictures>(PreloadedPictures::Set::GameScreen,
                                                     PictureMode::Optional);
    BuildLevel();
    // Done after BuildLevel, because level_ only exists from then on.
    end_window_->SetLevel(level_.get());
    if (achievements_)
        achievements_->SetPopupParent(&InterfaceLayer());
    // The mana word fills the bar while a level is on.
    mana_word_ = CheatWordService::Instance().Word(CheatWordService::kManaWord).AddCallback([this] {
        if (level_ && !finished_ && level_->HasMana())
            level_->AddMana(100.0f);
    });
    // SetPaused applies the same rule again when the game is resumed.
    if (!level_->HasMana())
        EnableButton("ManaButton", false);

    if (kesto::input::Manager* manager = kesto::input::Manager::find()) {
        manager->AddListener(this);
        listening_ = true;
    }
}

void GameScreen::BuildLevel() {
    game::Screen& screen = GetScreen();
    // With any other camera design_ keeps its 1024 x 768 default.
    if (auto* parallel = dynamic_cast<kesto::lib3d::node::CameraParallel*>(screen.GetCamera()))
        design_ = {float(parallel->get_width()), float(parallel->get_height())};
    // The HUD and the windows are laid out on a 1024-wide screen, centred on
    // a wider one; the field keeps its place within that layout, so on any
    // screen it lines up with them.
    metrics_.offsetX = layout_offset_x_ + LayoutMargin();

    LevelSetup setup;
    setup.metrics = metrics_;
    LevelManager* catalogue = Player().Catalogue();
    const LevelProfile* record = nullptr;
    // The chosen entry is used only when no file came from the command line; record is set only if
    // the catalogue has that number and mode.
    if (level_to_play && PlayedLevelFile().empty()) {
        level_file_ = "data/levels/" + level_to_play->fileName + ".xml";
        if (catalogue && catalogue->Exists(level_to_play->number, level_to_play->mode))
            record = &catalogue->GetLevelProfile(level_to_play->number, level_to_play->mode);
        setup.entry.fileName = level_to_play->fileName;
        setup.entry.number = level_to_play->number;
        setup.entry.mode = level_to_play->mode;
        setup.entry.type = level_to_play->type;
    } else {
        // A tester's file from the command line wins over the screen's level.
        level_file_ = PlayedLevelFile().empty() ? screen.GetProperties().Get("Level", kDefaultLevel)
                                                : PlayedLevelFile();
        // "data/levels/level01.xml" is the level "level01".
        std::string stem = level_file_.substr(level_file_.find_last_of('/') + 1);
        if (stem.ends_with(".xml"))
            stem.resize(stem.size() - 4);
        setup.entry.fileName = stem;
        // Only Standard entries match, and the first match wins; with none, the entry keeps its
        // fileName and its other fields stay at their defaults.
        if (catalogue)
            for (const LevelProfile& level : catalogue->Levels())
                if (level.fileName == stem && level.mode == GameMode::Standard) {
                    record = &level;
                    break;
                }
        if (record) {
            setup.entry.number = record->number;
            setup.entry.mode = record->mode;
            setup.entry.type = record->type;
        }
    }

    LevelLoader loader = OpenScreenLevel(level_file_, metrics_);
    host_ = std::make_unique<Host>(*this);
    random_ = std::make_unique<GameplayRandom>();
    animations_ = std::make_unique<game::AnimationPlayer>();
    effects_ = std::make_unique<ParticleEffects>();
    setup.services.host = host_.get();
    setup.services.sounds = sounds_.get();
    // Play draws from the process-wide generator, seeded once at start.
    setup.services.random = &GameplayRandom::Shared();
    setup.services.animations = animations_.get();
    // The level gets the catalogue only when the played file matched a catalogue entry.
    setup.services.catalogue = record ? catalogue : nullptr;
    achievements_ = Player().Achievements();
    if (achievements_) {
        achievements_adapter_ = std::make_unique<AchievementsAdapter>(*achievements_);
        setup.services.achievements = achievements_adapter_.get();
    }
    setup.services.pictures = PictureMode::Required;
    level_ = CreateLevel(loader, setup);

    // Field units are design pixels from the screen's lower left corner,
    // shifted by the field's offset; the camera looks at the screen's centre.
    Node& root = GetRootNode();
    // A "Field" node from the document is reused; otherwise one is made, owned by the root's tree.
    field_ = root.find_node(Atom("Field"), true);
    if (!field_)
        field_ = new Node(Atom("Field"), &root);
    // On 1366 x 768 the field sits at x -683 + EffectiveOffsetX and y -384.
    field_->set_position(
        {-design_.x * 0.5f + level_->EffectiveOffsetX(), -design_.y * 0.5f, kFieldDepth});
    // What is drawn over the field is laid out for the 1024 x 768 design
    // screen, whose centre is the screen's centre.
    if (Node* hud = root.find_node(Atom("Hud"), true)) {
        const Vector3f at = hud->get_position();
        // For 1366 wide this gives -683 + 171 + 512 = 0, the screen's centre; for 800 wide the
        // margin is 0, so -400 + 512 = 112.
        hud->set_position({-design_.x * 0.5f + LayoutMargin() + kLayoutWidth * 0.5f, at.y, at.z});
    }
    level_->Attach(*field_);
    level_running_ = true;
}

void GameScreen::Update(double dt) {
    // Caps the step at 0.1 s, so a long frame, such as one after loading, moves every animation by
    // at most 0.1 s.
    const float step = float(std::min(dt, 0.1));
    if (running_) {
        running_->Advance(step);
        if (running_->IsFinished()) {
            // Moved out before OnFinish, so running_ is already empty when the callback runs, and
            // the finished animation is destroyed at the end of this block.
            std::unique_ptr<game::BaseAnimation> done = std::move(running_);
            done->OnFinish();
        }
    }
    // The end window keeps animating while the level is paused or stopped.
    if (end_window_)
        end_window_->Update(step);
    if (level_ && !paused_ && level_running_)
        level_->Update(step);
    // Trophy notices play on the shared player, which nothing else moves
    // while a level is up: without this they would stay until the menu.
    game::AnimationPlayer::Instance().Advance(step);
}

void GameScreen::OnUncovered() {
    covered_ = false;
    if (!level_)
        return;
    // The screen may have been covered by the store, so the wallet and the bar are redrawn from
    // the player and the level.
    if (hud_ && level_->HasMana()) {
        PlayerProgress& player = Player();
        if (player.HasEndlessMana() && level_->Mana().Get() < 100.0f) {
            // Endless mana fills the reserve.
            level_->Mana().Set(100.0f);
            level_->Mana().Notify();
        }
        hud_->ShowWallet(player.ManaPoints());
        hud_->RefreshMana(level_->Mana().Get());
    }
    // A pause or an ended level still keeps the level stopped.
    if (!finished_ && !paused_)
        level_running_ = true;
}

void GameScreen::OnEvent(kesto::input::InputEvent& event) {
    // Nothing reaches the level while another screen is over this one, after an exit has been
    // taken, or before the level exists.
    if (event.handled || covered_ || left_ || !level_)
        return;
    if (event.device == "Keyboard" && event.kind == kesto::input::kPressed &&
        event.control == "Esc") {
        event.handled = true;
        // Esc while the question is up answers No; after the level has ended Esc does nothing.
        if (confirming_)
            OnNo();
        else if (!finished_)
            SetPaused(!paused_);
        return;
    }
    if (paused_ || confirming_ || finished_ || !IsFieldClick(event))
        return;
    // The click position is read from the mouse device's axes, not from the event.
    kesto::input::Device* mouse = kesto::input::find_device("Mouse");
    if (!mouse)
        return;
    ClickAt({float(mouse->value("Axis_X")), float(mouse->value("Axis_Y"))});
}

void GameScreen::ClickAt(Vector2f axes) {
    if (!level_ || left_ || paused_ || finished_)
        return;
    const Vector2f field = PointerToField(level_->Metrics(), axes, design_);
    // A click on a hint's box only hides the hint.
    if (tutorial_ && field_) {
        const Vector3f at = field_->get_position();
        // The hint boxes are tested in screen-centred coordinates, so the field node's offset is
        // added to the field point first.
        if (tutorial_->ClickAt({field.x + at.x, field.y + at.y}))
            return;
    }
    level_->Click(field);
}

float GameScreen::LayoutMargin() const {
    // 1366 wide gives 171; any screen 1024 wide or narrower gives 0.
    return std::max(0.0f, (design_.x - kLayoutWidth) * 0.5f);
}

Node& GameScreen::InterfaceLayer() {
    Node& root = GetRootNode();
    // Made on first use and then found on later calls; the root owns it.
    if (Node* layer = root.find_node(Atom("InterfaceLayer"), false))
        return *layer;
    // Hints and achievement notices lie over the field and the HUD.
    return *new Node(Atom("InterfaceLayer"), &root);
}

// ---- pause -------------------------------------------------------------------------------------

void GameScreen::SetPaused(bool paused, bool quiet) {
    // Asking for the state the screen already has changes nothing, not even the click.
    if (paused == paused_ || !level_)
        return;
    if (!quiet)
        PlayClick();
    paused_ = paused;
    // Hints and notices wait behind the pause panel.
    if (Node* layer = GetRootNode().find_node(Atom("InterfaceLayer"), false))
        layer->set_visible(!paused);
    EnableButton("PauseButton", !paused && !finished_);
    EnableButton("ManaButton", !paused && !finished_ && level_->HasMana());
    EnablePanelButtons(paused);
    // Pausing stops the level at once; resuming waits for the slide-out's finished callback before
    // the level steps again.
    if (paused)
        level_running_ = false;

    // Read before the animations start, so both slides keep the panel's y and z.
    const Vector3f at = options_->get_position();
    auto sequence = std::make_unique<game::SequenceAnimation>();
    if (paused) {
        pause_panel_shown = false;
        sequence->Append(
            std::make_unique<game::FadeAnimation>(pause_, kPauseFadeSeconds, false, true));
        // The panel fades as one node, so its buttons keep their own looks.
        sequence->Append(
            std::make_unique<game::FadeAnimation>(options_, kOptionsFadeSeconds, false, true));
        auto slide = std::make_unique<game::MoveAnimation>(options_, kOptionsSlideSeconds,
                                                           Vector3f{0, at.y, at.z});
        slide->SetCurve(std::make_unique<game::SineOut>());
        sequence->Append(std::move(slide));
        sequence->SetFinishedCallback([](game::BaseAnimation&) { pause_panel_shown = true; });
    } else {
        pause_panel_shown = false;
        auto slide = std::make_unique<game::MoveAnimation>(
            options_, kOptionsSlideSeconds, Vector3f{kOptionsHiddenX * metrics_.scale, at.y, at.z});
        slide->SetCurve(std::make_unique<game::SineIn>());
        sequence->Append(std::move(slide));
        sequence->Append(
            std::make_unique<game::FadeAnimation>(options_, kOptionsFadeSeconds, true, true));
        sequence->Append(
            std::make_unique<game::FadeAnimation>(pause_, kPauseFadeSeconds, true, true));
        sequence->SetFinishedCallback([this](game::BaseAnimation&) {
            if (!finished_)
                level_running_ = true;
        });
    }
    // The previous animation is dropped without its finished callback, so a quick second toggle
    // cancels, for example, a pending pause_panel_shown = true.
    running_.reset();
    sequence->OnStart();
    running_ = std::move(sequence);

    if (!sound_)
        return;
    SoundCueService& cues = SoundCueService::Instance();
    // sound_paused_ keeps this screen's Pause and Resume on the shared cue service paired, one of
    // each at most.
    if (paused && !sound_paused_) {
        cues.Pause();
        sound_paused_ = true;
    } else if (!paused && sound_paused_) {
        cues.Resume();
        sound_paused_ = false;
    }
}

// ---- the question ------------------------------------------------------------------------------

void GameScreen::Confirm(const char* textKey, const char* exit) {
    PlayClick();
    // Kept until OnYes passes it to TakeExit; OnNo leaves it as it is.
    pending_exit_ = exit;
    confirming_ = true;
    EnablePanelButtons(false);
    if (auto* text =
            dynamic_cast<kesto::lib3d::node::Text*>(dialog_->find_node(Atom("DialogText"), true))) {
        kesto::WideString question = kesto::to_wide(textKey);
        // Without a TextService the key itself is shown, as in the HUD.
        if (game::TextService* texts = GetHost().GetService<game::TextService>())
            question = texts->Lookup(Atom(textKey));
        text->set_attribute(Atom("Text"), question);
    }
    dialog_->set_visible(true);
    EnableDialogButtons(true);
}

void GameScreen::OnYes() {
    // confirming_ stays true and the dialog stays up while the screen leaves; left_ in TakeExit
    // makes any later exit do nothing.
    PlayClick();
    EnableDialogButtons(false);
    TakeExit(pending_exit_);
}

void GameScreen::OnNo() {
    PlayClick();
    confirming_ = false;
    dialog_->set_visible(false);
    EnablePanelButtons(true);
    EnableDialogButtons(false);
}

// ---- mana and the store ------------------------------------------------------------------------

void GameScreen::OnStore() {
    PlayClick();
    // The store is pushed over this screen; OnUncovered lets the level run again.
    level_running_ = false;
    GetHost().GetScreenManager().ExitPush("Store");
}

void GameScreen::OnManaButton() {
    if (!level_ || level_->IsEnded())
        return;
    const int wallet = Player().ManaPoints();
    // An empty wallet opens the store even in a level with no mana, because this check comes
    // before HasMana.
    if (wallet <= 0) {
        OnStore();
        return;
    }
    if (!level_->HasMana())
        return;
    PlayClick();
    // A tutorial hint may be waiting for the player to reach for the bottle.
    if (tutorial_)
        tutorial_->Send("OnClickBottle");
    if (hud_)
        hud_->HighlightBottle();
    const float mana = level_->Mana().Get();
    // With a margin of 5, mana at 96 buys nothing, while mana at 94 asks ManaButtonAmount(wallet,
    // 94) how much to spend.
    if (mana >= 100.0f - kManaButtonMargin)
        return;
    const int amount = ManaButtonAmount(wallet, mana);
    if (amount > 0)
        level_->UseManaPoints(amount);
}

// ---- the end -----------------------------------------------------------------------------------

void GameScreen::OnLevelFinished(int score, bool won) {
    if (finished_)
        return;
    finished_ = true;
    // From here on Current() is null, although the screen stays up under the end window.
    if (current_screen == this)
        current_screen = nullptr;
    // The player is saved before either window opens.
    Player().SaveProgress();
    EnableButton("PauseButton", false);
    EnableButton("ManaButton", false);
    if (sounds_)
        sounds_->PlayMusic(kMainTheme);
    if (won)
        end_window_->ShowComplete(score);
    else
        end_window_->ShowGameOver(score);
}

// ---- helpers -----------------------------------------------------------------------------------

void GameScreen::EnableButton(const char* name, bool enabled) {
    // A missing control is skipped quietly, unlike in BindButton, which throws.
    if (game::controls::Control* control = GetScreen().FindControl(Atom(name)))
        control->SetEnabled(enabled);
}

void GameScreen::EnablePanelButtons(bool enabled) {
    for (const char* name : kPanelButtons)
        EnableButton(name, enabled);
}

void GameScreen::EnableDialogButtons(bool enabled) {
    for (const char* name : kDialogButtons)
        EnableButton(name, enabled);
}

void GameScreen::PlayClick() {
    // The click is reported to the application service; this screen plays no sound for it.
    GetHost().GetApplicationService().NotifyButtonHandled();
}

void GameScreen::TakeExit(std::string_view exit) {
    if (left_)
        return;
    left_ = true;
    // A pause this screen placed on the shared cue service is lifted before leaving, so the next
    // screen starts with sound.
    if (sound_paused_) {
        SoundCueService::Instance().Resume();
        sound_paused_ = false;
    }
    // Only a restart plays the chosen level again; whoever starts the next
    // game from elsewhere chooses anew.
    if (exit != "Restart")
        ClearLevelToPlay();
    GetHost().GetScreenManager().Exit(exit);
}

} // namespace tarbell::screens
