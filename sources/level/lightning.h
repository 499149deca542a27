#pragma once
// The lightning wave: what happens when a group holding a lightning shape
// is clicked.
//
// The shape strikes its own group and everything linked to it: the whole
// group of every coloured neighbour, and every gray rock next to it (stones
// and indestructible shapes are spared). A lightning shape among the
// targets fires as well, into the same set. Then bolts run along the links
// from the shape outwards, one step of the walk after another; each bolt
// strikes when it has run 0.7 s, removing its target's whole group (scored
// as a click would be) or killing it. Input stays off until the last bolt
// has struck; then the click is filed.
//
// The wave holds shapes by handle: a shape may be deleted by the level
// while a bolt runs towards it (it fell out, a fish ate it), and the bolt
// then strikes nothing.

#include "kesto/animate/target.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/math.h"

#include <vector>

namespace tarbell {

class LevelContext;
class Shape;
class LightningShape;
struct ClickStatistics;

// A shape of the level that may have been deleted since.
struct ShapeHandle {
    Shape* shape = nullptr;
    int serial = -1;
    ShapeHandle() = default;
    explicit ShapeHandle(Shape& s);
    // The shape when the level still holds it, else null.
    Shape* Get(const LevelContext& level) const;
    bool operator==(const ShapeHandle& other) const {
        return shape == other.shape && serial == other.serial;
    }
};

// Marks first (and every lightning shape it reaches) used, counts them in
// stats.current.lightnings, and answers the targets in the order found.
std::vector<Shape*> CollectLightningTargets(const LevelContext& level, LightningShape& first,
                                            ClickStatistics& stats);

// One step of the wave: bolts from one shape to the targets the walk
// entered from it.
struct LightningStep {
    Shape* from = nullptr;
    std::vector<Shape*> to;
};
// The depth-first walk from start over links, entering only targets.
std::vector<LightningStep> PlanLightningSteps(const LevelContext& level, Shape& start,
                                              const std::vector<Shape*>& targets);

class LightningWave {
public:
    static constexpr float kPause = 0.5f;       // before the first step
    static constexpr float kStepTime = 0.04f;   // between steps
    static constexpr float kBoltTime = 0.7f;    // from a bolt's start to its strike
    static constexpr float kGrowTime = 0.1f;    // a bolt reaches its full length
    static constexpr float kBoltWidth = 115.0f; // the bolt picture's length, for scale 1

    // Collects the targets (counting the lightning shapes fired in stats),
    // plays the strike sound and plans the steps. The level keeps input off
    // while the wave runs.
    LightningWave(LevelContext& level, LightningShape& lightning, ClickStatistics& stats);
    ~LightningWave();
    LightningWave(const LightningWave&) = delete;
    LightningWave& operator=(const LightningWave&) = delete;

    // Starts the steps that are due, moves the bolts and lets those strike
    // that have run their time. True once every bolt has struck.
    bool Advance(float dt);

    std::size_t TargetCount() const { return targets_.size(); }
    std::size_t StepCount() const { return steps_.size(); }
    std::size_t BoltCount() const { return bolts_.size(); }
    std::size_t StruckCount() const { return struck_; }

private:
    struct Step {
        ShapeHandle from;
        std::vector<ShapeHandle> to;
    };
    struct Bolt {
        ShapeHandle from, to;
        float age = 0;
        bool struck = false;
        kesto::Vector2f fromPosition{0, 0}, toPosition{0, 0};
        kesto::animate::TargetRef<kesto::lib3d::node::Node> sprite;
        bool spriteHandedOver = false;
    };

    void StartStep(const Step& step, float age);
    void MoveBolt(Bolt& bolt);
    void Strike(Bolt& bolt);

    LevelContext& level_;
    std::vector<ShapeHandle> targets_;
    std::vector<Step> steps_;
    std::size_t started_ = 0;
    std::vector<Bolt> bolts_;
    std::size_t struck_ = 0;
    float time_ = 0;
};

} // namespace tarbell
