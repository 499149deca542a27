#pragma once
// Cannons launch new shapes into the field.
//
// Each cannon shoots from a random point of its area towards a random point
// of its destination rectangle (both field units). The bank picks one
// cannon per launch in proportion to the weights, and refuses to launch
// again for 0.125 s. Every random draw comes from the level's generator in
// a fixed order, so a seeded level launches the same shapes every run.

#include "gameplay/level_loader.h"

#include <memory>
#include <vector>

namespace tarbell {

class LevelContext;
class Shape;

class Cannon {
public:
    Cannon(LevelContext& level, const CannonDefinition& definition);

    // Draws start, target, kind and colour, makes the shape, places and
    // attaches it and sets it flying. Null when the drawn kind cannot be
    // made (the draws are taken all the same).
    std::unique_ptr<Shape> Launch();

    kesto::Atom Name() const { return name_; }
    float Weight() const { return weight_; }
    const kesto::Rectf& Area() const { return area_; }
    const kesto::Rectf& Destination() const { return destination_; }

private:
    LevelContext& level_;
    kesto::Atom name_;
    float weight_;
    kesto::Rectf area_;
    kesto::Rectf destination_;
};

class CannonBank {
public:
    static constexpr float kCooldown = 0.125f;
    static constexpr int kInitialSpare = 20;

    CannonBank(LevelContext& level, std::vector<std::unique_ptr<Cannon>> cannons);

    // One launch attempt: nothing during the cooldown; otherwise a cannon
    // chosen by weight launches (which may still make nothing).
    std::unique_ptr<Shape> Pick();
    // The weighted choice for one draw (0-32767): the first cannon whose
    // running sum of weights reaches totalWeight x draw / 32767.
    std::size_t Choose(int draw) const;

    void Cool(float dt);
    float Cooldown() const { return cooldown_; }
    float TotalWeight() const { return totalWeight_; }
    int Spare() const { return spare_; }
    // Lowered once per finished click, without a lower limit.
    void LowerSpare() { --spare_; }
    const std::vector<std::unique_ptr<Cannon>>& Cannons() const { return cannons_; }

private:
    LevelContext& level_;
    std::vector<std::unique_ptr<Cannon>> cannons_;
    float totalWeight_ = 0;
    float cooldown_ = 0;
    int spare_ = kInitialSpare;
};

} // namespace tarbell
