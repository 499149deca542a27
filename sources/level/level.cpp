#include "level/level.h"

#include "level/fish.h"

#include "level/field_pointer.h"
#include "level/level_end.h"
#include "level/shape.h"
#include "level/shape_factory.h"

#include "gameplay/balance.h"
#include "gameplay/gameplay_random.h"

#include "game/animation/animation_player.h"

#include "kesto/enum_table.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/material/atlas.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/logs/log.h"
#include "physics/world.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

namespace gc = gameplay_constants;

constexpr const char* kWorldFile = "data/main.world";
constexpr const char* kFishAtlas = "data/shapes/fish.atlas";

} // namespace

namespace {

constexpr kesto::EnumWord<ClickResult> kClickWords[]{
    {"none", ClickResult::None},         {"blocked", ClickResult::Blocked},
    {"field", ClickResult::Field},       {"notColoured", ClickResult::NotColoured},
    {"tooSmall", ClickResult::TooSmall}, {"removed", ClickResult::Removed},
    {"lightning", ClickResult::Lightning},
};
constexpr kesto::EnumTable<ClickResult> kClickResults{"click result", kClickWords};

} // namespace

std::string_view ClickResultName(ClickResult result) {
    std::string_view name = kClickResults.write(result);
    return name.empty() ? "none" : name;
}

// ---- construction ---------------------------------------------------------------------------

Level::Level(LevelSetup& setup, const LevelParameters& parameters)
    : entry_(setup.entry), parameters_(parameters), metrics_(setup.metrics),
      services_(setup.services), pictures_(setup.services.pictures) {
    // The water moves while the level runs: it gets a height of its own, so
    // the description it came from (and the next level made from it) keeps
    // the height of the file.
    parameters_.waterLevel = std::make_shared<float>(parameters.waterLevel ? *parameters.waterLevel : -50.0f);
    if (pictures_.Available(kFishAtlas))
        fishAtlas_ = kesto::lib3d::material::TextureAtlasRep::share(kesto::FilesystemString(kFishAtlas));
    links_ = std::make_unique<LinkGraph>(*this, metrics_.scale);
    world_ = setup.world ? std::move(setup.world)
                         : physics::World::CreateFromResource(kesto::FilesystemString(kWorldFile));
    water_ = std::make_unique<Water>(parameters_.waterLevel, metrics_.scale);
    decorations_ = std::make_unique<LevelDecorations>();
    decorations_->waterLevel = parameters_.waterLevel;
    decorations_->backgroundType = parameters_.backgroundType;
}

Level::~Level() {
    // The end sequences call back into the level.
    Animations().Stop(kFinishAnimationGroup);
    Animations().Stop(kGameoverAnimationGroup);
    activeHint_.reset();
    scenery_.reset();
    // Links hold joints between shape bodies; shapes hold bodies of the world.
    links_.reset();
    shapes_.clear();
    cannonBank_.reset();
    cannons_.clear();
    world_.reset();
    hud_.reset();
}

std::unique_ptr<Level> CreateLevel(const LevelDescription& description, LevelSetup& setup,
                                   const std::string& resourceName) {
    const LevelParameters& p = description.parameters;
    if (p.maxShapeCount > 0 && description.cannons.empty())
        throw kesto::GluckBadResource("CreateLevel",
                                      "The level launches up to " + std::to_string(p.maxShapeCount) +
                                          " shapes but its \"Cannons\" layer has no cannon",
                                      resourceName);
    std::unique_ptr<Level> level;
    if (p.backgroundType == BackgroundType::Underwater)
        level = std::make_unique<UnderwaterLevel>(setup, p);
    else
        level = std::make_unique<Level>(setup, p);
    if (description.decorations) {
        level->decorations_ = std::make_unique<LevelDecorations>(*description.decorations);
        level->decorations_->waterLevel = level->parameters_.waterLevel;
    }

    const ShapeFactory& factory = ShapeFactory::Instance();
    for (const ShapePlacement& placement : description.shapes) {
        std::optional<ShapeRecipe> recipe = placement.Recipe();
        if (!recipe)
            continue;
        std::unique_ptr<Shape> shape =
            factory.Create(*level, *recipe, placement.name, {{placement.x, placement.y}});
        if (!shape) {
            kesto::logs::log_if_exists(resourceName + ": shape \"" + placement.name.str() + "\" (" +
                                       std::string(ShapeKindName(recipe->kind)) +
                                       ") cannot be made yet and is left out\n");
            continue;
        }
        level->AddShape(std::move(shape));
    }
    for (const CannonDefinition& definition : description.cannons)
        level->cannons_.push_back(std::make_unique<Cannon>(*level, definition));

    int interval = static_cast<int>(std::trunc(p.fishSpawnInterval));
    level->nextFishClick_ = interval > 0 ? 0 : interval;
    physics::World& world = level->World();
    if (p.gravityPointStrength != 0) {
        world.set_attraction(true);
        world.set_attraction_point(p.gravityPoint);
        world.set_attraction_strength(p.gravityPointStrength);
        world.set_gravity({0, 0});
    } else {
        world.set_attraction(false);
        world.set_gravity({0, -p.gravity});
    }
    if (level->mana_.Get() != 0) {
        level->mana_.Set(0);
        level->mana_.Notify();
    }
    return level;
}

std::unique_ptr<Level> CreateLevel(const LevelLoader& loader, LevelSetup& setup) {
    return CreateLevel(loader.Description(), setup, loader.ResourceName());
}

Shape& Level::AddShape(std::unique_ptr<Shape> shape) {
    ++shapesVersion_;
    shapes_.push_back(std::move(shape));
    return *shapes_.back();
}

GameplayRandom& Level::Random() const {
    return services_.random ? *services_.random : GameplayRandom::Shared();
}

AnimationPlayer& Level::Animations() const {
    return services_.animations ? *services_.animations : AnimationPlayer::Instance();
}

void Level::PlayCue(std::string_view name) const {
    if (services_.sounds)
        services_.sounds->PlayCue(name);
}

LevelAchievements* Level::Achievements() const {
    return parameters_.disableAchievements ? nullptr : services_.achievements;
}

bool Level::IsScreenWiderThanDisplay() const {
    return services_.host && metrics_.screenWidth > services_.host->RenderSize().x;
}

float Level::EffectiveOffsetX() const {
    return services_.host ? ::EffectiveOffsetX(metrics_, services_.host->RenderSize().x) : metrics_.offsetX;
}

// ---- attach -----------------------------------------------------------------------------------

void Level::Attach(kesto::lib3d::node::Node& sceneRoot) {
    sceneRoot_ = &sceneRoot;
    LevelHost* host = services_.host;
    hud_.reset();
    if (host)
        hud_ = host->CreateHud(sceneRoot, parameters_);
    if (hud_) {
        score_.Bind([this](int value) { hud_->SetScore(value); });
    }
    if (HasMana())
        mana_.Bind([this](float value) { ShowMana(value); });
    world_->set_root_node(sceneRoot);

    cannonBank_ = std::make_unique<CannonBank>(*this, std::move(cannons_));
    cannons_.clear();

    const bool underwater = parameters_.backgroundType == BackgroundType::Underwater;
    // Underwater levels show another scene and have no surface to move.
    water_->Configure(parameters_.waterLevelRaise, parameters_.waterUpTime, parameters_.waterDownTime,
                      parameters_.waterUpTransitionTime, water_->Base() > 0 && !underwater);
    if (host) {
        scenery_ = host->CreateScenery(*decorations_, *water_);
        if (scenery_)
            scenery_->Attach(sceneRoot);
        activeHint_ = host->CreateTutorial("data/tutorials/" + entry_.fileName + ".tutorial");
    }

    if (hud_)
        hud_->ClearLog();
    auto* layer = new kesto::lib3d::node::Node(kesto::Atom("LinksLayer"), &sceneRoot);
    links_->SetLayer(layer);

    if (LevelAchievements* achievements = Achievements())
        achievements->OnLevelStarted(*this);

    float initial = host && host->HasEndlessMana() ? gc::kManaMax
                                                   : static_cast<float>(parameters_.levelEnergy);
    if (mana_.Get() != initial) {
        mana_.Set(initial);
        mana_.Notify();
    }
    inputEnabled_ = true;
    playTime_ = 0;
}

// ---- the frame --------------------------------------------------------------------------------

void Level::Update(float dt) {
    UpdateFish(dt);
    playTime_ += dt;
    world_->step(dt);
    if (scenery_)
        scenery_->Update(dt);
    water_->Update(dt);
    if (activeHint_ && activeHint_->IsRunning())
        activeHint_->AdvanceTimer(dt);
    if (inputEnabled_) {
        if (cannonBank_)
            cannonBank_->Cool(dt);
        if (static_cast<int>(shapes_.size()) < parameters_.maxShapeCount)
            SpawnShape();
        WatchIdle(dt);
    }
    DeleteDeadShapes();
    links_->UpdatePictures();
    shapeView_.clear();
    for (const auto& shape : shapes_)
        shapeView_.push_back(shape.get());
    links_->FormLinks(shapeView_);
    if (!ended_)
        if (LevelAchievements* achievements = Achievements())
            achievements->OnFrame(*this, dt);
    Animations().Advance(dt);
}

void Level::SpawnShape() {
    idleTime_ = 0;
    if (!cannonBank_)
        return;
    if (std::unique_ptr<Shape> shape = cannonBank_->Pick())
        AddShape(std::move(shape));
}

void UnderwaterLevel::SpawnShape() {
    std::size_t before = Shapes().size();
    Level::SpawnShape();
    if (Shapes().size() > before)
        Shapes().back()->scale_linear_velocity(gc::kUnderwaterLaunchFactor);
}

void Level::RefreshAllGroups() {
    if (refreshedLinks_ == links_->Version() && refreshedShapes_ == shapesVersion_)
        return; // nothing a group depends on has changed since the last pass
    // A group is the same set whichever member it is computed from, so each
    // one is walked once and refreshed from its first member.
    std::unordered_set<const Shape*> done;
    for (const auto& shape : shapes_) {
        if (done.contains(shape.get()))
            continue;
        if (!shape->IsKind(0)) {
            shape->RefreshGroup();
            continue;
        }
        for (Shape* member : FindGroup(*links_, *shape))
            done.insert(member);
        shape->RefreshGroup();
    }
    refreshedLinks_ = links_->Version();
    refreshedShapes_ = shapesVersion_;
}

void Level::WatchIdle(float dt) {
    idleTime_ += dt;
    const int minGroup = parameters_.minGroupSize;
    if (idleTime_ > gc::kIdleBeforeNoMoveTest) {
        RefreshAllGroups();
        bool move = std::any_of(shapes_.begin(), shapes_.end(),
                                [&](const auto& s) { return s->GroupSize() >= minGroup; });
        if (!move) {
            idleTime_ = 0;
            Lose(LevelEndReason::NoMoves);
        }
    }
    if (idleTime_ > gc::kIdleBeforeHints && !shapes_.empty()) {
        // Point at the clicks that would collect a monster or make one.
        for (const auto& shape : shapes_) {
            int size = shape->GroupSize();
            bool withMonster = false;
            if (shape->IsKind(0)) {
                std::vector<Shape*> group = FindGroup(*links_, *shape);
                withMonster = std::any_of(group.begin(), group.end(),
                                          [](const Shape* m) { return m->Kind() == 1; });
            }
            if (withMonster ? size >= minGroup : size >= parameters_.monsterGroupSize)
                shape->Shake(ShakeKind::Hint);
        }
        idleTime_ = 0;
    }
}

void Level::DeleteDeadShapes() {
    if (std::none_of(shapes_.begin(), shapes_.end(), [](const auto& s) { return s->IsDead(); }))
        return;
    auto firstDead = std::stable_partition(shapes_.begin(), shapes_.end(),
                                           [](const auto& s) { return !s->IsDead(); });
    for (auto it = firstDead; it != shapes_.end(); ++it)
        links_->UnlinkAll(**it); // a kind that kept its links must not leave them dangling
    shapes_.erase(firstDead, shapes_.end());
    ++shapesVersion_;
}

// ---- the click ----------------------------------------------------------------------------------

void Level::Click(kesto::Vector2f p) {
    if (!inputEnabled_)
        return;
    lastClick_ = ClickOutcome();
    lastClick_.position = p;
    if (activeHint_ && activeHint_->BlocksGameActions()) {
        lastClick_.result = ClickResult::Blocked;
        activeHint_->OnHeldClick();
        return;
    }
    auto* shape = dynamic_cast<Shape*>(world_->pick(p));
    if (!shape || shape->IsDead()) {
        lastClick_.result = ClickResult::Field;
        OnFieldClick(p.x, p.y);
        return;
    }
    lastClick_.kind = shape->Kind();
    lastClick_.colour = shape->Colour();
    lastClick_.name = shape->get_name();
    if (!shape->IsKind(0)) {
        lastClick_.result = ClickResult::NotColoured;
        return;
    }
    std::vector<Shape*> group = FindGroup(*links_, *shape);
    lastClick_.groupSize = static_cast<int>(group.size());
    if (lastClick_.groupSize < parameters_.minGroupSize) {
        lastClick_.result = ClickResult::TooSmall;
        for (Shape* member : group)
            member->Shake(ShakeKind::InvalidClick);
        PlayCue("data/sounds/remove_failed");
        return;
    }
    clickStats_.current.clickX = shape->X();
    clickStats_.current.clickY = shape->Y();
    auto lightning = std::find_if(group.begin(), group.end(), [](const Shape* m) { return m->IsKind(5); });
    if (lightning != group.end()) {
        lastClick_.result = ClickResult::Lightning;
        FireLightning(group, **lightning, *shape);
        return;
    }
    lastClick_.result = ClickResult::Removed;
    FinishClick(*shape, group);
}

void Level::FinishClick(Shape& clicked, const std::vector<Shape*>& group) {
    RemoveGroup(group, &clicked);
    if (clickStats_.current.monstersRemoved == 0)
        SpendTapMana();
    clickStats_.FinishClick();
}

// A click that hit no shape may still tap a fish.
void Level::OnFieldClick(float x, float y) { TapFish(*this, x, y); }

void UnderwaterLevel::RemoveGroup(const std::vector<Shape*>& group, Shape* clicked) {
    if (group.size() >= 6)
        if (LevelAchievements* achievements = Achievements())
            achievements->OnLargeUnderwaterRemoval(*this, static_cast<int>(group.size()));
    Level::RemoveGroup(group, clicked);
}

void Level::GrowProbabilities() {
    LevelParameters& p = parameters_;
    p.probabilityBonusColor = std::min(p.probabilityBonusColor + p.probabilityBonusColorGrowSpeed / 100.0f,
                                       gc::kGrowingProbabilityCap);
    p.probabilityRock = std::min(p.probabilityRock + p.probabilityRockGrowSpeed / 100.0f,
                                 gc::kGrowingProbabilityCap);
}

void Level::OnClickFinished(ClickStatistics& stats) {
    const int filed = stats.FinishedClicks();
    if (nextFishClick_ >= 0 && filed >= nextFishClick_) {
        SpawnFish();
        ++fishSpawned_;
        int jitter = Random().Draw() % 3 - 1;
        nextFishClick_ = static_cast<int>(std::trunc(parameters_.fishSpawnInterval + filed + jitter));
    }
    if (!parameters_.disableLightning && parameters_.backgroundType != BackgroundType::Night &&
        nextLightningScore_ < score_.Get()) {
        nextLightningScore_ += gc::kLightningScoreStep;
        ConvertToLightning(stats);
    }
    GrowProbabilities();
    if (cannonBank_)
        cannonBank_->LowerSpare();
    idleTime_ = 0;
    if (parameters_.starCountGoal != 0 && CollectedMonsters() >= parameters_.starCountGoal) {
        Win();
        for (const auto& shape : shapes_)
            shape->OnLevelWon();
    }
    if (activeHint_ && activeHint_->IsRunning())
        activeHint_->Advance();
    PlayClickSounds(stats.current);
    if (LevelAchievements* achievements = Achievements())
        achievements->OnClickFinished(*this, stats);
}

void Level::PlayClickSounds(const ClickRecord& record) const {
    if (record.monstersRemoved > 0)
        PlayCue("data/sounds/monster_collected");
    if (record.monstersCreated > 0)
        PlayCue("data/sounds/monster_evolved");
    if (record.powerUps > 0)
        PlayCue("data/sounds/power_up");
    bool bubble = std::any_of(record.removed.begin(), record.removed.end(),
                              [](const ShapeSnapshot& s) { return s.wasBubble; });
    bool ice = std::any_of(record.removed.begin(), record.removed.end(),
                           [](const ShapeSnapshot& s) { return s.wasIce; });
    if (bubble)
        PlayCue("data/sounds/bubble_pop");
    if (ice)
        PlayCue("data/sounds/ice_meltdown");
    if (!bubble && !ice)
        PlayCue("data/sounds/group_removed");
}
