/*
 * Keeps one creator per shape kind in an array indexed by the kind's number and builds shapes from
 * recipes through it. The constructor registers the coloured kind, then lets the special-shape and
 * monster modules add theirs.
 */
#include "level/shape_factory.h"

#include "level/shape.h"

namespace tarbell {

// A function-local static, so the first call builds the factory and runs the registrations once.
ShapeFactory& ShapeFactory::Instance() {
    static ShapeFactory factory;
    return factory;
}

ShapeFactory::ShapeFactory() {
    Register(ShapeKind::Coloured, [](LevelContext& level, const ShapeRecipe& recipe,
                                     kesto::Atom name, const ShapePose& pose) {
        return std::make_unique<ColouredShape>(level, name, recipe.colour, pose);
    });
    RegisterSpecialShapeKinds(*this);
    RegisterMonsterKind(*this);
}

void ShapeFactory::Register(ShapeKind kind, Creator creator) {
    // Registering a kind again replaces its earlier creator.
    creators_[static_cast<std::size_t>(kind)] = std::move(creator);
}

bool ShapeFactory::Has(ShapeKind kind) const {
    return static_cast<bool>(creators_[static_cast<std::size_t>(kind)]);
}

std::unique_ptr<Shape> ShapeFactory::Create(LevelContext& level, const ShapeRecipe& recipe,
                                            kesto::Atom name, const ShapePose& pose) const {
    const Creator& creator = creators_[static_cast<std::size_t>(recipe.kind)];
    // An empty std::function means no creator, so the call is skipped and null comes back.
    return creator ? creator(level, recipe, name, pose) : nullptr;
}

} // namespace tarbell
