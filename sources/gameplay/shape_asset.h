#pragma once
// What a placed item's asset name asks for.
//
// The editor names assets by paths such as "shapes/field/red/Normal/0": the
// fourth part is the kind, the fifth a number (colour 0-4, or a stone's
// picture variant), and a sixth part, when there are exactly six, picks one
// of the fixed obstacles whatever the fourth says.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell {

// Splits at every "/", "-" or "\". Two separators in a row give an empty
// part; a separator at the very end adds none.
std::vector<std::string> SplitAssetName(std::string_view assetName);

enum class ShapeKind {
    Coloured,       // colour
    Monster,        // colour
    IceCube,        // colour, layers 1 or 2
    SoapBubble,     // colour, strength 1 or 2
    Bottle,
    Lightning,      // colour
    Stone,          // variant: picture "data/stones/stone" + variant
    Indestructible,
    GrayRock,
};

struct ShapeRecipe {
    ShapeKind kind = ShapeKind::Coloured;
    int colour = 0;       // kinds with a colour; 0 otherwise
    int variant = 0;      // stones
    int layers = 0;       // ice cubes
    float strength = 0;   // soap bubbles
};

constexpr int kShapeColourCount = 5; // red, yellow, blue, purple, orange

// The recipe, or nothing when the name asks for no known shape (fewer than
// five parts, an unknown kind, a colour outside 0-4).
std::optional<ShapeRecipe> ClassifyShapeAsset(std::string_view assetName);

// Stable lower-camel words for tools and logs ("coloured", "iceCube", ...).
std::string_view ShapeKindName(ShapeKind kind);

} // namespace tarbell
