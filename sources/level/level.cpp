/*
 * Runs one level of play. The constructor builds the physics world, shapes, cannons, link graph
 * and water from a description. Attach asks the host for the HUD, the scenery and the tutorial,
 * moves the cannons into a bank and turns input on, so it must come before Update or Click can do
 * anything. Update advances every part in a fixed order each frame. Click turns a tap into a group
 * removal, a lightning wave or a fish tap. Each finished click goes through OnClickFinished, which
 * spawns fish, rewards lightning, grows spawn chances and checks for a win. Lose and Win end the
 * level once: they turn input off, notify achievements and play an end sequence that reports to
 * the host.
 */
#include "level/level.h"

#include "level/field_pointer.h"
#include "level/level_end.h"
#include "level/shape.h"
#include "level/monster.h"
#include "level/shape_factory.h"
#include "level/shape_kinds.h"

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

namespace tarbell {

namespace {

namespace gc = gameplay_constants;

// A plain function so the std algorithms in RemoveGroup can take it as a predicate.
bool IsMonster(const Shape* shape) {
    return shape->Kind() == 1;
}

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
    // A result that the table has no word for comes back as "none".
    return name.empty() ? "none" : name;
}

// ---- construction ---------------------------------------------------------------------------

namespace {

std::unique_ptr<physics::World> TakeWorld(LevelSetup& setup) {
    // A world handed in by the setup is moved out of it, leaving the setup's pointer empty.
    // Without one, the main world file is loaded.
    return setup.world ? std::move(setup.world)
                       : physics::World::CreateFromResource(kesto::FilesystemString(kWorldFile));
}

} // namespace

Level::Level(LevelSetup& setup, const LevelParameters& parameters)
    : entry_(setup.entry), parameters_(parameters), world_(TakeWorld(setup)),
      context_(*world_, setup.metrics, parameters_, setup.services, shapes_, *this, *this) {
    // The water moves while the level runs: it gets a height of its own, so
    // the description it came from (and the next level made from it) keeps
    // the height of the file.
    parameters_.waterLevel = std::make_shared<float>(parameters.waterLevel ? *parameters.waterLevel : -50.0f);
    // fishAtlas_ stays empty when the picture service does not have the fish atlas.
    if (context_.Pictures().Available(kFishAtlas))
        fishAtlas_ = kesto::lib3d::material::TextureAtlasRep::share(kesto::FilesystemString(kFishAtlas));
    links_ = std::make_unique<LinkGraph>(context_, Scale());
    // The graph is built from the context, and the context is only told about it afterwards.
    context_.SetLinks(*links_);
    // The water and the decorations share the level's own height pointer, so the decorations see
    // every change the water makes.
    water_ = std::make_unique<Water>(parameters_.waterLevel, Scale());
    decorations_ = std::make_unique<LevelDecorations>();
    decorations_->waterLevel = parameters_.waterLevel;
    decorations_->backgroundType = parameters_.backgroundType;
}

Level::~Level() {
    // The end sequences call back into the level.
    context_.Animations().Stop(kFinishAnimationGroup);
    context_.Animations().Stop(kGameoverAnimationGroup);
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

Level::Level(const LevelDescription& description, LevelSetup& setup,
             const std::string& resourceName)
    : Level(setup, description.parameters) {
    const LevelParameters& p = description.parameters;
    if (description.decorations) {
        // The description's decorations replace the default ones, but the height is pointed back
        // at the level's moving height rather than the copied one.
        decorations_ = std::make_unique<LevelDecorations>(*description.decorations);
        decorations_->waterLevel = parameters_.waterLevel;
    }

    const ShapeFactory& factory = ShapeFactory::Instance();
    for (const ShapePlacement& placement : description.shapes) {
        std::optional<ShapeRecipe> recipe = placement.Recipe();
        // A placement without a recipe is skipped silently. One the factory cannot make is logged
        // and then skipped.
        if (!recipe)
            continue;
        std::unique_ptr<Shape> shape =
            factory.Create(context_, *recipe, placement.name, {{placement.x, placement.y}});
        if (!shape) {
            kesto::logs::log_if_exists(resourceName + ": shape \"" + placement.name.str() + "\" (" +
                                       std::string(ShapeKindName(recipe->kind)) +
                                       ") cannot be made yet and is left out\n");
            continue;
        }
        AddShape(std::move(shape));
    }
    for (const CannonDefinition& definition : description.cannons)
        cannons_.push_back(std::make_unique<Cannon>(context_, definition));

    int interval = static_cast<int>(std::trunc(p.fishSpawnInterval));
    // A positive interval arms the first fish for the first filed click, since nextFishClick_
    // becomes 0. A negative interval, say -2, stays negative, and OnClickFinished then never
    // spawns a fish. An interval above -1 and below 1 truncates to 0 and arms it as well.
    nextFishClick_ = interval > 0 ? 0 : interval;
    physics::World& world = *world_;
    // A nonzero attraction strength replaces gravity: the world then pulls toward gravityPoint,
    // and plain gravity is set to zero.
    if (p.gravityPointStrength != 0) {
        world.set_attraction(true);
        world.set_attraction_point(p.gravityPoint);
        world.set_attraction_strength(p.gravityPointStrength);
        world.set_gravity({0, 0});
    } else {
        world.set_attraction(false);
        world.set_gravity({0, -p.gravity});
    }
    // Notify runs only when the value changed, so bound listeners are not told about an unchanged
    // mana.
    if (Mana().Get() != 0) {
        Mana().Set(0);
        Mana().Notify();
    }
}

std::unique_ptr<Level> CreateLevel(const LevelDescription& description, LevelSetup& setup,
                                   const std::string& resourceName) {
    const LevelParameters& p = description.parameters;
    // A level that would launch shapes but has no cannon to launch them from is refused at load
    // time.
    if (p.maxShapeCount > 0 && description.cannons.empty())
        throw kesto::GluckBadResource("CreateLevel",
                                      "The level launches up to " +
                                          std::to_string(p.maxShapeCount) +
                                          " shapes but its \"Cannons\" layer has no cannon",
                                      resourceName);
    if (p.backgroundType == BackgroundType::Underwater)
        return std::make_unique<UnderwaterLevel>(description, setup, resourceName);
    return std::make_unique<Level>(description, setup, resourceName);
}

std::unique_ptr<Level> CreateLevel(const LevelLoader& loader, LevelSetup& setup) {
    return CreateLevel(loader.Description(), setup, loader.ResourceName());
}

Shape& Level::AddShape(std::unique_ptr<Shape> shape) {
    // Bumping the version invalidates the group cache that RefreshAllGroups keeps.
    ++shapesVersion_;
    shapes_.push_back(std::move(shape));
    return *shapes_.back();
}

// ---- attach -----------------------------------------------------------------------------------

void Level::Attach(kesto::lib3d::node::Node& sceneRoot) {
    context_.SetSceneRoot(&sceneRoot);
    LevelHost* host = Services().host;
    // The old HUD is dropped and the context cleared first, so the context never points at a
    // destroyed HUD while the host makes the new one.
    hud_.reset();
    context_.SetHud(nullptr);
    if (host)
        hud_ = host->CreateHud(sceneRoot, parameters_);
    context_.SetHud(hud_.get());
    if (hud_) {
        Score().Bind([this](int value) { hud_->SetScore(value); });
    }
    if (HasMana())
        Mana().Bind([this](float value) { scoring_.ShowMana(value, activeHint_.get()); });
    world_->set_root_node(sceneRoot);

    // The cannons made at construction move into the bank here, so SpawnShape has nothing to fire
    // from before Attach.
    cannonBank_ = std::make_unique<CannonBank>(context_, std::move(cannons_));
    cannons_.clear();

    const bool underwater = parameters_.backgroundType == BackgroundType::Underwater;
    // Underwater levels show another scene and have no surface to move.
    water_->Configure(parameters_.waterLevelRaise, parameters_.waterUpTime, parameters_.waterDownTime,
                      parameters_.waterUpTransitionTime, water_->Base() > 0 && !underwater);
    if (host) {
        scenery_ = host->CreateScenery(*decorations_, *water_);
        if (scenery_)
            scenery_->Attach(sceneRoot);
        // The tutorial path comes from the entry's file name: "level3" gives
        // data/tutorials/level3.tutorial.
        activeHint_ = host->CreateTutorial("data/tutorials/" + entry_.fileName + ".tutorial");
    }

    if (hud_)
        hud_->ClearLog();
    // The links layer is made as a child of sceneRoot.
    auto* layer = new kesto::lib3d::node::Node(kesto::Atom("LinksLayer"), &sceneRoot);
    links_->SetLayer(layer);

    if (LevelAchievements* achievements = Achievements())
        achievements->OnLevelStarted(*this);

    // With endless mana the level starts full at kManaMax; otherwise it starts at the level's
    // energy.
    float initial = host && host->HasEndlessMana() ? gc::kManaMax
                                                   : static_cast<float>(parameters_.levelEnergy);
    if (Mana().Get() != initial) {
        Mana().Set(initial);
        Mana().Notify();
    }
    // Input opens and the play clock resets only at the end of Attach, after the starting mana is
    // in place.
    inputEnabled_ = true;
    playTime_ = 0;
}

// ---- the frame --------------------------------------------------------------------------------

void Level::Update(float dt) {
    // Fish move before playTime_ and the physics advance. Cannons, spawning and the idle watch run
    // only while input is on, so the end of the level or a running lightning wave pauses them.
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
        // At most one shape is spawned per frame, and only while fewer than maxShapeCount exist; a
        // maxShapeCount of 0 spawns none.
        if (static_cast<int>(shapes_.size()) < parameters_.maxShapeCount)
            SpawnShape();
        WatchIdle(dt);
    }
    // Dead shapes go before the links are rebuilt, so FormLinks only ever sees the shapes that are
    // still on the field.
    DeleteDeadShapes();
    links_->UpdatePictures();
    // shapeView_ is rebuilt every frame, since the shapes may have changed.
    shapeView_.clear();
    for (const auto& shape : shapes_)
        shapeView_.push_back(shape.get());
    links_->FormLinks(shapeView_);
    if (!IsEnded())
        if (LevelAchievements* achievements = Achievements())
            achievements->OnFrame(*this, dt);
    context_.Animations().Advance(dt);
}

void Level::SpawnShape() {
    // The idle timer resets on every spawn attempt, even when the bank hands back no shape.
    idleTime_ = 0;
    if (!cannonBank_)
        return;
    if (std::unique_ptr<Shape> shape = cannonBank_->Pick())
        AddShape(std::move(shape));
}

void UnderwaterLevel::SpawnShape() {
    // The shape count is compared because the base spawn may add nothing; when it does add one,
    // that shape is the last in the list.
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
        // Shapes that are not kind 0 are refreshed one by one and never marked done.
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
    // After kIdleBeforeNoMoveTest seconds without a spawn or a finished click, a field where no
    // shape is in a group of at least minGroupSize loses the level with NoMoves.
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
            // A group holding a monster only needs minGroupSize to be hinted; any other group
            // needs monsterGroupSize, the size that would make a monster. With 3 and 7, a group of
            // 4 holding a monster shakes, and a group of 4 without one does not.
            if (withMonster ? size >= minGroup : size >= parameters_.monsterGroupSize)
                shape->Shake(ShakeKind::Hint);
        }
        idleTime_ = 0;
    }
}

void Level::DeleteDeadShapes() {
    // Returning early when nothing died leaves shapesVersion_ as it was, so the group cache stays
    // valid.
    if (std::none_of(shapes_.begin(), shapes_.end(), [](const auto& s) { return s->IsDead(); }))
        return;
    // The stable partition keeps the live shapes in their order and gathers the dead ones at the
    // end of the list.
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
    // Each click starts a fresh outcome, so no field of an earlier click carries over into this
    // one.
    lastClick_ = ClickOutcome();
    lastClick_.position = p;
    if (activeHint_ && activeHint_->BlocksGameActions()) {
        lastClick_.result = ClickResult::Blocked;
        // A click during a blocking tutorial step goes to the tutorial instead of the field.
        activeHint_->OnHeldClick();
        return;
    }
    auto* shape = dynamic_cast<Shape*>(world_->pick(p));
    // A miss, or a pick that is not a live shape, counts as a click on the field and may tap a
    // fish.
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
    // With minGroupSize 3, a group of 2 only shakes and plays the failed cue; nothing is removed
    // and no click is filed.
    if (lastClick_.groupSize < parameters_.minGroupSize) {
        lastClick_.result = ClickResult::TooSmall;
        for (Shape* member : group)
            member->Shake(ShakeKind::InvalidClick);
        PlayCue("data/sounds/remove_failed");
        return;
    }
    // The click position is stored before the branch, so the lightning path and the removal path
    // both have it for the combo label and ConvertToLightning.
    clickStats_.current.clickX = shape->X();
    clickStats_.current.clickY = shape->Y();
    // One lightning member anywhere in the group turns the whole click into a lightning wave.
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
    // The tap mana is spent only when the removal took no monster. The count is read after
    // RemoveGroup has passed the click statistics to each removed member.
    if (clickStats_.current.monstersRemoved == 0)
        SpendTapMana();
    FileClick();
}

void Level::FileClick() {
    int combo = clickStats_.KeepCombo();
    if (combo > 1 && hud_)
        hud_->ShowCombo({clickStats_.current.clickX, clickStats_.current.clickY}, combo);
    // OnClickFinished reads the current record before File() files it, so this order must hold.
    OnClickFinished(clickStats_);
    clickStats_.File();
}

// A click that hit no shape may still tap a fish.
void Level::OnFieldClick(float x, float y) {
    TapFish(x, y);
}

bool Level::TapFish(float x, float y) {
    if (!specials_.Tap(x, y))
        return false;
    // The fish tap costs mana as a negative addition, which can lose the level by running out of
    // mana.
    AddMana(-static_cast<float>(Balance::Instance().manaPerFishTap));
    PlayCue("data/sounds/lightning_strike");
    return true;
}

// ---- the special shapes ---------------------------------------------------------------------

void Level::UpdateFish(float dt) {
    specials_.Update(dt);
    // A lightning click is filed only when its wave ends. Input then comes back on, unless the
    // monster goal is reached or the level has ended.
    if (specials_.AdvanceWave(dt)) {
        FileClick();
        int goal = parameters_.starCountGoal;
        bool goalReached = goal != 0 && CollectedMonsters() >= goal;
        if (!goalReached && !IsEnded())
            inputEnabled_ = true;
    }
}

void Level::SpawnFish() {
    // Fish swim straight through water levels and leap in arcs elsewhere.
    specials_.SpawnFish(context_, entry_.type == "water");
}

void Level::ConvertToLightning(ClickStatistics& stats) {
    std::unique_ptr<LightningShape> lightning =
        FishAndLightning::ConvertNearest(context_, {stats.current.clickX, stats.current.clickY});
    // The conversion may find nothing near the click; then no lightning is added.
    if (!lightning)
        return;
    Shape& added = AddShape(std::move(lightning));
    if (LevelHost* host = Services().host)
        host->ShowProfileHint("bomb"); // once per profile: the host keeps count
    if (hud_)
        hud_->ShowLabel(added.Position(), "bonus_lightning");
}

void Level::FireLightning(const std::vector<Shape*>& group, Shape& lightning, Shape& clicked) {
    auto* shape = dynamic_cast<LightningShape*>(&lightning);
    if (!shape || specials_.wave) {
        // Not a lightning shape of ours, or one wave already runs (input is
        // off meanwhile, so only a caller outside the click gets here).
        FinishClick(clicked, group);
        return;
    }
    specials_.wave = std::make_unique<LightningWave>(context_, *shape, clickStats_);
    // Input stays off until UpdateFish sees the wave end.
    inputEnabled_ = false;
}

// ---- what the parts report ------------------------------------------------------------------

bool Level::TakeMonster(Monster& monster) {
    const int goal = parameters_.starCountGoal;
    const bool goalReached = goal != 0 && CollectedMonsters() >= goal;
    // The monster is refused once the goal is reached, or when there is no monsters bar to put it
    // in.
    if (goalReached || !MonstersBarEnabled())
        return false;
    CollectMonster(monster);
    return true;
}

void Level::OnMonsterLost(Monster& monster) {
    // Only night levels lose when a monster is lost, but achievements hear of every loss. Lose
    // does nothing if the level has already ended.
    if (parameters_.backgroundType == BackgroundType::Night)
        Lose(LevelEndReason::MonsterLost);
    if (LevelAchievements* achievements = Achievements())
        achievements->OnMonsterDied(*this, monster);
}

void Level::RemoveStruckGroup(const std::vector<Shape*>& group) {
    RemoveGroup(group, nullptr);
}

bool Level::AreLinked(const Shape& a, const Shape& b) const {
    return links_->AreLinked(a, b);
}

void Level::UnlinkAll(Shape& shape) {
    links_->UnlinkAll(shape);
}

std::vector<Shape*> Level::GroupOf(Shape& shape) const {
    return FindGroup(*links_, shape);
}

void UnderwaterLevel::RemoveGroup(const std::vector<Shape*>& group, Shape* clicked) {
    // Removals of 6 or more shapes are reported to achievements before the removal itself.
    if (group.size() >= 6)
        if (LevelAchievements* achievements = Achievements())
            achievements->OnLargeUnderwaterRemoval(*this, static_cast<int>(group.size()));
    Level::RemoveGroup(group, clicked);
}

void Level::GrowProbabilities() {
    LevelParameters& p = parameters_;
    // The grow speeds are in percent per finished click: a speed of 5 adds 0.05 to the chance, up
    // to kGrowingProbabilityCap.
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
        // The jitter is -1, 0 or 1. With an interval of 5, after filed click 10 and a jitter of
        // -1, the next fish comes at filed click 14.
        int jitter = Random().Draw() % 3 - 1;
        nextFishClick_ = static_cast<int>(std::trunc(parameters_.fishSpawnInterval + filed + jitter));
    }
    // At most one lightning is rewarded per click, each time the score has passed the threshold,
    // and the threshold then rises by kLightningScoreStep.
    if (!parameters_.disableLightning && parameters_.backgroundType != BackgroundType::Night &&
        nextLightningScore_ < Score().Get()) {
        nextLightningScore_ += gc::kLightningScoreStep;
        ConvertToLightning(stats);
    }
    GrowProbabilities();
    if (cannonBank_)
        cannonBank_->LowerSpare();
    idleTime_ = 0;
    // Collecting the goal's number of monsters wins the level, and every shape is told about the
    // win.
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
    // The bubble and ice cues take the place of the generic group cue; both can play for one
    // click.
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

// ---- groups and monsters ------------------------------------------------------------------------

void Level::RemoveGroup(const std::vector<Shape*>& group, Shape* clicked) {
    ClickRecord& current = clickStats_.current;
    // A monster is born only from a group that holds none, has at least monsterGroupSize members
    // counting for a monster, and comes while the goal, if there is one, is still open.
    if (std::none_of(group.begin(), group.end(), IsMonster)) {
        auto counting = std::count_if(group.begin(), group.end(),
                                      [](const Shape* s) { return s->CountsForMonster(); });
        const int goal = parameters_.starCountGoal;
        if (counting >= parameters_.monsterGroupSize && (goal == 0 || CollectedMonsters() < goal)) {
            Shape* origin = clicked;
            // A struck group has no clicked shape, so the monster is born at its first member, and
            // only when that member is of kind 0.
            if (!origin && !group.empty() && group.front()->IsKind(0))
                origin = group.front();
            if (origin) {
                BearMonster(*origin, group);
                ++current.monstersCreated;
            }
        }
    }
    // A removal without a clicked shape plays the group cue at once.
    if (!clicked)
        PlayCue("data/sounds/group_removed");
    if (LevelAchievements* achievements = Achievements())
        achievements->OnGroupRemoved(*this, group);

    // Only kind 0 members with a coloured form give mana; monsters among them add kManaPerMonster
    // on top of their own value.
    float mana = 0;
    for (Shape* member : group) {
        ColouredShape* coloured = member->IsKind(0) ? member->AsColoured() : nullptr;
        if (!coloured)
            continue;
        coloured->RemoveInGroup(clickStats_);
        mana += coloured->ManaValue();
        if (IsMonster(member))
            mana += gc::kManaPerMonster;
    }
    AddMana(mana);

    const int points = Points(group);
    scoring_.AddPoints(points);
    if (hud_ && !group.empty()) {
        kesto::Vector2f sum{0, 0};
        for (const Shape* member : group)
            sum = sum + member->Position();
        float n = static_cast<float>(group.size());
        // The score shows at the members' average position: members at (0,0), (2,0) and (4,6) put
        // it at (2,2).
        hud_->ShowAddedScore({sum.x / n, sum.y / n}, points);
    }
}

Monster* Level::BearMonster(Shape& origin, const std::vector<Shape*>& group) {
    // The monster takes the origin's colour, position and angle.
    auto made = std::make_unique<Monster>(context_, kesto::Atom(), origin.Colour(),
                                          ShapePose{origin.Position(), origin.get_angle()});
    if (kesto::lib3d::node::Node* root = context_.SceneRoot())
        made->set_root_node(*root);
    auto& monster = static_cast<Monster&>(AddShape(std::move(made)));
    if (Services().host)
        Services().host->OnMonsterBorn(origin.Position());
    // The members fly into the newborn as they die.
    for (Shape* member : group)
        member->SetEvolveTarget(monster.Sprite());
    return &monster;
}

int Level::CollectedMonsters() const {
    // Without a HUD no monster counts as collected, and the monsters bar is off, so TakeMonster
    // refuses every monster.
    return hud_ ? hud_->CollectedMonsters() : 0;
}

bool Level::MonstersBarEnabled() const {
    return parameters_.starCountGoal != 0 && hud_;
}

void Level::CollectMonster(Monster& monster) {
    if (!hud_)
        return;
    const int colour = monster.Colour();
    // The HUD gets the sprite the monster releases.
    hud_->CollectMonster(colour, monster.ReleaseSprite());
    if (LevelAchievements* achievements = Achievements())
        achievements->OnMonsterCollected(*this, monster);
}

// ---- mana ---------------------------------------------------------------------------------------

void Level::AddMana(float delta) {
    // scoring_ returns true when the mana runs out, and that loses the level.
    if (scoring_.AddMana(delta))
        Lose(LevelEndReason::OutOfMana);
}

void Level::SpendTapMana() {
    if (scoring_.SpendTapMana())
        Lose(LevelEndReason::OutOfMana);
}

void Level::UseManaPoints(int amount) {
    if (scoring_.UseManaPoints(amount))
        Lose(LevelEndReason::OutOfMana);
}

// ---- the end ------------------------------------------------------------------------------------

void Level::Lose(LevelEndReason reason) {
    // The reason is set only while the level runs, so the first reason for an end is the one kept.
    if (IsEnded())
        return;
    ending_.SetReason(reason);
    Lose();
}

void Level::Lose() {
    // When ending_ refuses the end, the level has already ended, and nothing below runs a second
    // time.
    if (!ending_.End(false))
        return;
    inputEnabled_ = false;
    if (activeHint_)
        activeHint_->Finish();
    if (LevelAchievements* achievements = Achievements())
        achievements->OnLevelEnded(*this, false);
    PlayCue("data/sounds/level_lost");
    PlayEndSequence(false);
}

void Level::Win() {
    if (!ending_.End(true))
        return;
    inputEnabled_ = false;
    if (activeHint_)
        activeHint_->Finish();
    if (LevelAchievements* achievements = Achievements())
        achievements->OnLevelEnded(*this, true);
    PlayCue("data/sounds/level_complete");
    PlayEndSequence(true);
}

void Level::PlayEndSequence(bool won) {
    // ReportEnd runs when the end sequence completes.
    ending_.PlaySequence(won, [this, won] { ReportEnd(won); });
}

void Level::ReportEnd(bool won) {
    // The host gets its report only when the result was recorded in the catalogue.
    if (!ending_.Record(Services().catalogue, entry_.number, entry_.mode, won))
        return;
    if (LevelHost* host = Services().host)
        host->OnLevelEndReport(*this, Score().Get(), won);
}

} // namespace tarbell
