// The lightning wave: targets, the walk of the bolts, and the strikes.

#include "level/lightning.h"

#include "game/animation/animation_player.h"
#include "game/animation/base_animation.h"
#include "kesto/lib3d/scene/sprite.h"
#include "level/click_statistics.h"
#include "level/level_context.h"
#include "level/link_graph.h"
#include "level/shape.h"
#include "level/shape_kinds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>

namespace tarbell {

namespace {

// Z position that MoveBolt gives every bolt sprite.
constexpr float kBoltDepth = 9.0f;
constexpr float kBoltHeight = 0.7f; // y scale of a bolt
const std::string kBoltGroup = "lightning";
const std::string kBoltAtlas = "data/shapes/lightning.atlas";

} // namespace

// Keeps the serial the shape has now, so Get can tell it from a later shape at the same address.
ShapeHandle::ShapeHandle(Shape& s) : shape(&s), serial(s.Serial()) {}

Shape* ShapeHandle::Get(const LevelContext& level) const {
    // Compared by address first, so a deleted shape is never touched; the
    // serial tells a new shape at a reused address apart.
    for (const auto& candidate : level.Shapes())
        if (candidate.get() == shape)
            return candidate->Serial() == serial ? shape : nullptr;
    return nullptr;
}

// fire adds the lightning's own group, then looks at each member's untaken neighbours: one for
// which IsKind(0) holds brings its whole group, and any other that is not dead and whose Kind is
// neither 2 nor 3 comes alone.
std::vector<Shape*> CollectLightningTargets(const LevelContext& level, LightningShape& first,
                                            ClickStatistics& stats) {
    const LinkGraph& links = level.Links();
    std::vector<Shape*> targets;
    std::unordered_set<const Shape*> isTarget;
    // The set keeps targets free of duplicates while the vector keeps the order of first
    // discovery.
    auto add = [&](Shape* shape) {
        if (isTarget.insert(shape).second)
            targets.push_back(shape);
    };
    auto fire = [&](LightningShape& lightning) {
        std::vector<Shape*> group = FindGroup(links, lightning);
        // Marked before the scan, so the loop below never fires first or any lightning twice.
        lightning.SetUsed();
        ++stats.current.lightnings;
        for (Shape* member : group)
            add(member);
        for (Shape* member : group) {
            for (Shape* neighbour : links.Neighbours(*member)) {
                if (isTarget.contains(neighbour))
                    continue;
                if (neighbour->IsKind(0)) {
                    for (Shape* shape : FindGroup(links, *neighbour))
                        add(shape);
                } else if (!neighbour->IsDead() && neighbour->Kind() != 2 &&
                           neighbour->Kind() != 3) {
                    add(neighbour); // stones and indestructible shapes are spared
                }
            }
        }
    };
    // Firing appends to targets, so the loop below walks it by index, which push_back cannot
    // invalidate as it would an iterator.
    fire(first);
    // A lightning shape hit by lightning fires too, into the same set.
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (auto* lightning = dynamic_cast<LightningShape*>(targets[i]);
            lightning && !lightning->IsUsed())
            fire(*lightning);
    return targets;
}

// Example: start S is linked to targets A and B, and A to target C. visit(S) enters A and B at
// once, giving S→{A,B}, then visit(A) gives A→{C}. Each target is entered once, so it gets at most
// one bolt, and a target not reached through other targets gets none.
std::vector<LightningStep> PlanLightningSteps(const LevelContext& level, Shape& start,
                                              const std::vector<Shape*>& targets) {
    const LinkGraph& links = level.Links();
    const std::unordered_set<const Shape*> isTarget(targets.begin(), targets.end());
    std::unordered_set<const Shape*> entered{&start};
    std::vector<LightningStep> steps;
    std::function<void(Shape*)> visit = [&](Shape* shape) {
        LightningStep step{shape, {}};
        for (Shape* neighbour : links.Neighbours(*shape))
            if (isTarget.contains(neighbour) && entered.insert(neighbour).second)
                step.to.push_back(neighbour);
        // A shape with nothing new to enter adds no step, so no step is empty.
        if (step.to.empty())
            return;
        steps.push_back(step);
        for (Shape* next : step.to)
            visit(next);
    };
    visit(&start);
    return steps;
}

// ---- the wave -----------------------------------------------------------------------------------

LightningWave::LightningWave(LevelContext& level, LightningShape& lightning, ClickStatistics& stats)
    : level_(level) {
    std::vector<Shape*> targets = CollectLightningTargets(level, lightning, stats);
    for (Shape* target : targets)
        targets_.emplace_back(*target);
    level_.PlayCue("data/sounds/lightning_strike");
    // Planned with raw pointers while every shape still exists, then kept only as handles.
    for (const LightningStep& step : PlanLightningSteps(level, lightning, targets)) {
        Step planned{ShapeHandle(*step.from), {}};
        for (Shape* to : step.to)
            planned.to.emplace_back(*to);
        steps_.push_back(std::move(planned));
    }
}

// Frees the sprites the wave still owns; a handed-over sprite belongs to its flicker animation.
LightningWave::~LightningWave() {
    for (Bolt& bolt : bolts_)
        if (!bolt.spriteHandedOver)
            delete bolt.sprite.get();
}

// age is how late the step starts, so a bolt begun late is already partly grown and strikes on
// schedule. Example: step 2 is due at 0.5 + 0.04 × 2 = 0.58 s, and starting it at time 0.60 gives
// its bolts age 0.02.
void LightningWave::StartStep(const Step& step, float age) {
    Shape* from = step.from.Get(level_);
    kesto::lib3d::node::Node* root = level_.SceneRoot();
    for (const ShapeHandle& handle : step.to) {
        Bolt bolt;
        bolt.from = step.from;
        bolt.to = handle;
        bolt.age = age;
        Shape* to = handle.Get(level_);
        // A vanished start falls back to the origin and a vanished target to the start, giving a
        // bolt of zero length.
        bolt.fromPosition = from ? from->SpritePosition() : kesto::Vector2f{0, 0};
        bolt.toPosition = to ? to->SpritePosition() : bolt.fromPosition;
        if (root) {
            auto* sprite = new kesto::lib3d::node::Sprite(kesto::Atom("Lightning Element"), root);
            sprite->set_anchor({0.0f, 0.5f}); // it grows from the shape it leaves
            const LevelPictures& pictures = level_.Pictures();
            bolt.sprite.reset(sprite);
            std::unique_ptr<game::BaseAnimation> flicker;
            if (pictures.Available(kBoltAtlas)) { // the flicker picks its frames
                pictures.SetAtlas(*sprite, kBoltAtlas);
                flicker = pictures.AnimationStep(*sprite, "shapes/lightning.anim");
            }
            // Without a flicker (no atlas, or its animation file skipped), the sprite stays the
            // wave's and Strike deletes it.
            if (flicker) {
                // The animation fades the bolt out after its strike and then
                // deletes it.
                static_cast<game::NodeAnimation*>(flicker.get())->SetOwnsNode(true);
                bolt.spriteHandedOver = true;
                level_.Animations().Play(kBoltGroup, std::move(flicker));
            }
        }
        bolts_.push_back(std::move(bolt));
    }
}

// Both ends follow their shapes each frame, keeping the last position of a shape that is gone.
// Example: length 230 at level scale 1 and age 0.05 gives grown 0.5 and x scale 230 / 115 × 0.5 =
// 1.
void LightningWave::MoveBolt(Bolt& bolt) {
    if (Shape* from = bolt.from.Get(level_))
        bolt.fromPosition = from->SpritePosition();
    if (Shape* to = bolt.to.Get(level_))
        bolt.toPosition = to->SpritePosition();
    kesto::lib3d::node::Node* sprite = bolt.sprite.get();
    if (!sprite)
        return;
    kesto::Vector2f d = bolt.toPosition - bolt.fromPosition;
    float length = std::hypot(d.x, d.y);
    float grown = std::min(bolt.age / kGrowTime, 1.0f);
    sprite->set_position({bolt.fromPosition.x, bolt.fromPosition.y, kBoltDepth});
    sprite->set_rotation({0.0f, 0.0f, std::atan2(d.y, d.x)});
    sprite->set_scale({length / (kBoltWidth * level_.Scale()) * grown, kBoltHeight, 1.0f});
}

// Counts the bolt as struck and tells the host even when its target is gone, so Advance can still
// finish.
void LightningWave::Strike(Bolt& bolt) {
    bolt.struck = true;
    ++struck_;
    if (LevelHost* host = level_.Services().host)
        host->OnLightningStrike(bolt.toPosition);
    if (!bolt.spriteHandedOver) {
        delete bolt.sprite.get();
        bolt.sprite.reset();
    }
    Shape* target = bolt.to.Get(level_);
    // Gone, or removed with a group struck before: nothing is left to hit.
    if (!target || target->IsDead())
        return;
    // A target for which IsKind(0) holds takes its whole group through the level's events; any
    // other is killed alone.
    if (target->IsKind(0)) {
        std::vector<Shape*> group = FindGroup(level_.Links(), *target);
        level_.Events().RemoveStruckGroup(group);
    } else {
        target->Kill();
    }
}

// Ages grow before new bolts start, so a bolt begun this frame has only its lateness as age. It is
// moved in the same pass and strikes in the first frame at least kBoltTime after its step was due.
bool LightningWave::Advance(float dt) {
    time_ += dt;
    for (Bolt& bolt : bolts_)
        bolt.age += dt;
    while (started_ < steps_.size()) {
        float start = kPause + kStepTime * static_cast<float>(started_);
        if (time_ < start)
            break;
        StartStep(steps_[started_], time_ - start);
        ++started_;
    }
    // By index: a strike may remove shapes but never adds bolts.
    for (std::size_t i = 0; i < bolts_.size(); ++i) {
        Bolt& bolt = bolts_[i];
        if (bolt.struck)
            continue;
        MoveBolt(bolt);
        if (bolt.age >= kBoltTime)
            Strike(bolt);
    }
    // With no steps at all this is true on the first call.
    return started_ == steps_.size() && struck_ == bolts_.size();
}

} // namespace tarbell
