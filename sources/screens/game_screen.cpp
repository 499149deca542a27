#include "game_screen.h"

#include "effects/particle_effects.h"
#include "level/background_scenery.h"
#include "level/field_pointer.h"
#include "level/level.h"
#include "sound/level_sounds.h"

#include "gameplay/gameplay_random.h"
#include "gameplay/level_loader.h"
#include "gameplay/played_level.h"

#include "game/animation/animation_player.h"
#include "game/root.h"
#include "game/screen_manager.h"

#include "kesto/input/input.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/camera.h"

#include <algorithm>

namespace tarbell::screens {

using kesto::Vector2f;

// The HUD until the real one is drawn: it counts the monsters the bar
// takes and bursts removed groups where their points would show.
class GameScreen::Hud : public LevelHud {
public:
    Hud(GameScreen& screen) : screen_(screen) {}

    void SetScore(int) override {}
    void SetMana(float) override {}
    void SetManaDanger(bool) override {}
    void ShowAddedScore(Vector2f centroid, int) override {
        if (!screen_.field_ || !screen_.effects_)
            return;
        screen_.effects_->Spawn("group_burst", *screen_.field_, {centroid.x, centroid.y, 5.0f});
        ++screen_.bursts_;
    }
    void ShowCombo(Vector2f, int) override {}
    void ShowBonus(Vector2f, int) override {}
    void ShowLabel(Vector2f, std::string_view) override {}
    void FlyBottle(Vector2f) override {}
    std::unique_ptr<BaseAnimation> EndLabelStep(bool) override { return nullptr; }
    void AnimateWallet(int, int) override {}
    void ClearLog() override {}
    // The sprite stays where the level put it until the bar draws it.
    void CollectMonster(int, kesto::lib3d::node::Node*) override { ++collected_; }
    int CollectedMonsters() const override { return collected_; }

private:
    GameScreen& screen_;
    int collected_ = 0;
};

// The host: no tutorial and no wallet yet, the plain background, the design
// screen as the picture size.
class GameScreen::Host : public LevelHost {
public:
    Host(GameScreen& screen, const FieldMetrics& metrics) : screen_(screen), metrics_(metrics) {}

    std::unique_ptr<LevelHud> CreateHud(kesto::lib3d::node::Node&, const LevelParameters&) override {
        return std::make_unique<Hud>(screen_);
    }
    std::unique_ptr<LevelTutorial> CreateTutorial(const std::string&) override { return nullptr; }
    std::unique_ptr<LevelScenery> CreateScenery(const LevelDecorations& decorations, Water&) override {
        return std::make_unique<BackgroundScenery>(metrics_, decorations.backgroundType);
    }
    bool HasEndlessMana() const override { return false; }
    int ManaPoints() const override { return 0; }
    void TakeManaPoints(int) override {}
    void ShowProfileHint(std::string_view) override {}
    Vector2f RenderSize() const override { return screen_.design_; }
    void OnLevelEndReport(Level&, int, bool) override { reported = true; }

    bool reported = false;

private:
    GameScreen& screen_;
    FieldMetrics metrics_;
};

GameScreen::GameScreen() = default;

GameScreen::~GameScreen() {
    // The level's nodes live under the screen's root; the level goes first.
    level_.reset();
}

void GameScreen::OnInitialized() {
    PlainScreenBackend::OnInitialized();
    game::Screen& screen = GetScreen();
    level_file_ = screen.GetProperties().Get("Level", kDefaultLevel);
    if (auto* parallel = dynamic_cast<kesto::lib3d::node::CameraParallel*>(screen.GetCamera()))
        design_ = {float(parallel->get_width()), float(parallel->get_height())};

    const FieldMetrics metrics = FieldMetrics::Read();
    LevelLoader loader = OpenScreenLevel(level_file_, metrics);
    host_ = std::make_unique<Host>(*this, metrics);
    sounds_ = std::make_unique<LevelSoundCues>();
    random_ = std::make_unique<GameplayRandom>();
    animations_ = std::make_unique<AnimationPlayer>();
    effects_ = std::make_unique<ParticleEffects>();

    LevelSetup setup;
    setup.metrics = metrics;
    setup.services.host = host_.get();
    setup.services.sounds = sounds_.get();
    // Play draws from the process-wide generator, seeded once at start.
    setup.services.random = &GameplayRandom::Shared();
    setup.services.animations = animations_.get();
    setup.services.pictures = PictureMode::Required;
    // "data/levels/level01.xml" is the level "level01".
    std::string stem = level_file_.substr(level_file_.find_last_of('/') + 1);
    if (stem.ends_with(".xml"))
        stem.resize(stem.size() - 4);
    setup.entry.fileName = stem;
    level_ = CreateLevel(loader, setup);

    // Field units are design pixels from the screen's lower left corner,
    // shifted by the field's offset; the camera looks at the screen's centre.
    kesto::lib3d::node::Node& root = GetRootNode();
    field_ = root.find_node(kesto::Atom("Field"), true);
    if (!field_)
        field_ = new kesto::lib3d::node::Node(kesto::Atom("Field"), &root);
    field_->set_position({-design_.x * 0.5f + level_->EffectiveOffsetX(), -design_.y * 0.5f, 0.0f});
    level_->Attach(*field_);
}

void GameScreen::Update(double dt) {
    if (!level_)
        return;
    level_->Update(float(std::min(dt, 0.1)));
    if (host_->reported && !leaving_) {
        since_end_ += dt;
        if (since_end_ >= kLeaveSeconds) {
            leaving_ = true;
            GoBack();
        }
    }
}

void GameScreen::OnEvent(kesto::input::InputEvent& event) {
    PlainScreenBackend::OnEvent(event);
    if (event.handled || !level_ || !IsFieldClick(event))
        return;
    kesto::input::Device* mouse = kesto::input::find_device("Mouse");
    if (!mouse)
        return;
    ClickAt({float(mouse->value("Axis_X")), float(mouse->value("Axis_Y"))});
}

void GameScreen::ClickAt(Vector2f axes) {
    if (level_ && !leaving_)
        level_->Click(PointerToField(level_->Metrics(), axes, design_));
}

} // namespace tarbell::screens
