// Special shapes and fish.

#include "level/special_shapes.h"

#include "level/level.h"
#include "level/shape.h"
#include "level/shape_factory.h"

void SpecialStateDeleter::operator()(SpecialState* state) const { delete state; }

SpecialState& Level::Specials() {
    if (!specials_)
        specials_.reset(new SpecialState);
    return *specials_;
}

void RegisterSpecialShapeKinds(ShapeFactory&) {}

void Level::UpdateFish(float) {}
void Level::SpawnFish() {}
void Level::ConvertToLightning(ClickStatistics&) {}

// A click on a group that holds a lightning shape: until lightning fires,
// the group is removed like any other.
void Level::FireLightning(const std::vector<Shape*>& group, Shape&, Shape& clicked) {
    FinishClick(clicked, group);
}
