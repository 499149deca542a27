#pragma once
// Monsters: the goal of a level.
//
// A monster is a coloured shape of kind 1. It is born where the player
// removes a large group of plain shapes (or placed by the level file),
// joins the groups of its colour, and is collected into the monsters bar
// when a group holding it is removed while the level's goal is still open.
// A monster that dies any other way is lost; in a night level that loses
// the level.

#include "level/shape.h"

#include <memory>

namespace kesto::animate {
class Animation;
}

namespace tarbell {

class Monster : public ColouredShape {
public:
    Monster(LevelContext& level, kesto::Atom name, int colour, const ShapePose& pose = {});
    ~Monster() override;

    // Its own sprite at the top of the scene (depth 9.5), with the
    // colour's atlas, the looping idle animation and the birth animation.
    bool CreateSprite(kesto::lib3d::node::Node& root) override;
    void Update(float dt) override;

    int Kind() const override { return 1; }
    float LinkInset() const override { return 18.0f; }
    // The 10 mana of a removed monster are the level's to add.
    float ManaValue() const override { return 0.0f; }
    // Collected when the bar still takes monsters, else just removed.
    void RemoveInGroup(ClickStatistics& stats) override;

    // An uncollected monster is mourned (and loses a night level).
    bool OnRemove() override;
    // A collected monster's sprite belongs to the bar: nothing to play.
    void StartDying() override;

    bool IsCollected() const { return collected_; }

    // Hands the sprite over to whoever takes it (the monsters bar): the
    // monster no longer moves, animates or deletes it.
    kesto::lib3d::node::Node* ReleaseSprite();

private:
    bool collected_ = false;
    std::unique_ptr<kesto::animate::Animation> animation_; // advanced by Update
};

} // namespace tarbell
