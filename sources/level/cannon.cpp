/*
 * Turns cannon definitions into launched shapes. CannonBank::Pick is the only entry that checks
 * the cooldown: it picks a cannon by weight, restarts the cooldown and may refill the spare
 * counter, then calls Cannon::Launch. Launch draws start, target, kind, colour and bonus from the
 * level's generator and asks the shape factory for the shape. Because both take every draw in a
 * fixed order, even when no shape comes out, a seeded level repeats the same sequence. Cool must
 * be called each frame, or the bank stops launching after its first shot.
 */
#include "level/cannon.h"

#include "level/level_context.h"
#include "level/shape.h"
#include "level/shape_factory.h"

#include "gameplay/balance.h"
#include "gameplay/gameplay_random.h"

#include "kesto/logs/log.h"
#include "physics/world.h"

#include <algorithm>
#include <cmath>

namespace tarbell {

namespace {

// A uniform point of a rectangle: the first draw places y, the second x.
kesto::Vector2f DrawPoint(GameplayRandom& random, const kesto::Rectf& r) {
    // y is drawn before x; swapping these two lines would change every seeded launch.
    float v = random.DrawUniform();
    float u = random.DrawUniform();
    return {r.left + r.width * u, r.bottom + r.height * v};
}

} // namespace

Cannon::Cannon(LevelContext& level, const CannonDefinition& definition)
    : level_(level), name_(definition.name), weight_(definition.weight), area_(definition.area),
      destination_(definition.destination) {}

std::unique_ptr<Shape> Cannon::Launch() {
    GameplayRandom& random = level_.Random();
    // Read on every launch rather than cached, so the raised probabilities take effect on the next
    // shot.
    const LevelParameters& p = level_.Parameters(); // read live: the probabilities grow
    kesto::Vector2f start = DrawPoint(random, area_);
    kesto::Vector2f target = DrawPoint(random, destination_);
    // All seven draws (two points, kind, colour, bonus) are taken before anything can fail, so a
    // failed shape never shifts later draws.
    float kindDraw = random.DrawUniform();
    int colourDraw = random.Draw();
    float bonusDraw = random.DrawUniform();

    ShapeRecipe recipe;
    // The bonus draw wins over the colour draw: with probabilityBonusColor 0.1 and bonusDraw 0.05
    // the colour is 4, whatever colourDraw was.
    if (p.probabilityBonusColor > bonusDraw)
        recipe.colour = 4;
    else
        recipe.colour = colourDraw % (p.threeColors ? 3 : 4);
    // The soap and rock bands are stacked: with soap 0.1 and rock 0.05, kindDraw 0.12 gives a grey
    // rock and 0.2 keeps the recipe's default kind.
    if (p.probabilitySoapBubble > kindDraw) {
        recipe.kind = ShapeKind::SoapBubble;
        recipe.strength = 1.0f;
    } else if (kindDraw < p.probabilitySoapBubble + p.probabilityRock) {
        recipe.kind = ShapeKind::GrayRock;
    }

    std::unique_ptr<Shape> shape =
        ShapeFactory::Instance().Create(level_, recipe, kesto::Atom(), {start});
    if (!shape) {
        kesto::logs::log_if_exists("Cannon " + name_.str() + ": no shape of kind " +
                                   std::string(ShapeKindName(recipe.kind)) + " can be made\n");
        return nullptr;
    }
    if (kesto::lib3d::node::Node* root = level_.SceneRoot())
        shape->set_root_node(*root);
    kesto::Vector2f d = target - start;
    float length = std::hypot(d.x, d.y);
    // A target equal to the start leaves the shape with no velocity set, so a zero-length
    // direction is never divided by.
    if (length > 0.0f) {
        float speed = gameplay_constants::kLaunchSpeed * level_.Scale();
        shape->set_linear_velocity(d * (speed / length));
    }
    return shape;
}

CannonBank::CannonBank(LevelContext& level, std::vector<std::unique_ptr<Cannon>> cannons)
    : level_(level), cannons_(std::move(cannons)) {
    for (const auto& cannon : cannons_)
        totalWeight_ += cannon->Weight();
}

std::size_t CannonBank::Choose(int draw) const {
    // Scales the draw to 0 to totalWeight. For weights 1 and 3 and draw 16384, r is about 2: the
    // sum 1 falls short and 4 reaches it, giving index 1. Draw 0 gives index 0, even for a cannon
    // of weight 0.
    float r = totalWeight_ * (static_cast<float>(draw) / GameplayRandom::kMax);
    float sum = 0;
    for (std::size_t i = 0; i < cannons_.size(); ++i) {
        sum += cannons_[i]->Weight();
        if (sum >= r)
            return i;
    }
    // Rounding may leave the last sum a hair below r.
    return cannons_.empty() ? 0 : cannons_.size() - 1;
}

void CannonBank::Cool(float dt) {
    cooldown_ = std::max(0.0f, cooldown_ - dt);
}

std::unique_ptr<Shape> CannonBank::Pick() {
    if (cooldown_ > 0 || cannons_.empty())
        return nullptr;
    GameplayRandom& random = level_.Random();
    std::size_t chosen = Choose(random.Draw());
    // The cooldown restarts before Launch, so a launch that makes nothing still blocks the next
    // one for 0.125 s.
    cooldown_ = kCooldown;
    const LevelParameters& p = level_.Parameters();
    // The refill, 12 to 18, happens only when spare is exactly 0 and the level has energy and a
    // star goal. Its draw comes before Launch's, so it moves every later draw.
    if (spare_ == 0 && p.levelEnergy != 0 && p.starCountGoal != 0)
        spare_ = random.Draw() % 7 + 12;
    return cannons_[chosen]->Launch();
}

} // namespace tarbell
