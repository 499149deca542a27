#pragma once
// Makes the shape a level file or a cannon asks for.
//
// One creator per kind of recipe. The level's own module registers the
// plain coloured shape; the modules of the other kinds register theirs when
// the game starts (before any level is created). A recipe whose kind has no
// creator makes nothing, and the level drops it with a line in the log.

#include "gameplay/shape_asset.h"

#include "kesto/atom.h"

#include <array>
#include <functional>
#include <memory>

namespace tarbell {

class LevelContext;
class Shape;
struct ShapePose;

class ShapeFactory {
public:
    using Creator = std::function<std::unique_ptr<Shape>(LevelContext&, const ShapeRecipe&,
                                                         kesto::Atom, const ShapePose&)>;

    // The process-wide factory, with the coloured shape registered.
    static ShapeFactory& Instance();

    ShapeFactory();
    void Register(ShapeKind kind, Creator creator);
    bool Has(ShapeKind kind) const;
    // The body starts at pose and the sprite is not made yet; null when the
    // kind has no creator.
    std::unique_ptr<Shape> Create(LevelContext& level, const ShapeRecipe& recipe, kesto::Atom name,
                                  const ShapePose& pose) const;

private:
    static constexpr std::size_t kKinds = static_cast<std::size_t>(ShapeKind::GrayRock) + 1;
    std::array<Creator, kKinds> creators_;
};

// The kinds beyond the plain coloured shape register themselves here:
// bubbles, ice, bottles, lightning, stones, indestructible shapes and gray
// rocks (shape_kinds.cpp), and monsters (monster.cpp).
void RegisterSpecialShapeKinds(ShapeFactory& factory);
void RegisterMonsterKind(ShapeFactory& factory);

} // namespace tarbell
