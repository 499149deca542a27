/*
 * Turns editor asset names into shape recipes. SplitAssetName cuts a name into parts.
 * ClassifyShapeAsset first checks a six-part name against the obstacle families, and otherwise
 * matches the fourth part against the kind table, taking a colour or variant from the fifth.
 * ShapeKindName maps kinds back to words through an engine enum table.
 */
#include "gameplay/shape_asset.h"

#include "gameplay/value_reader.h"

#include "kesto/enum_table.h"

#include <array>

namespace tarbell {

std::vector<std::string> SplitAssetName(std::string_view assetName) {
    std::vector<std::string> tokens;
    std::string current;
    for (char c : assetName) {
        // Each separator pushes the part gathered so far, even an empty one, so "a//b" gives "a",
        // "", "b".
        if (c == '/' || c == '-' || c == '\\') {
            tokens.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // A trailing part is kept only when it is not empty, so "a/b/" yields two parts, not three.
    if (!current.empty())
        tokens.push_back(std::move(current));
    return tokens;
}

namespace {

struct FamilyEntry {
    std::string_view word;
    ShapeKind kind;
};

// Sixth part: fixed obstacles.
constexpr std::array<FamilyEntry, 3> kFamilies{{
    {"land", ShapeKind::Stone},
    {"indestructible", ShapeKind::Indestructible},
    {"rock", ShapeKind::GrayRock},
}};

struct KindEntry {
    std::string_view word;
    ShapeKind kind;
    int layers;
    float strength;
};

// Fourth part.
constexpr std::array<KindEntry, 8> kKinds{{
    {"Normal", ShapeKind::Coloured, 0, 0},
    {"Starred", ShapeKind::Monster, 0, 0},
    {"IceCubePowerup", ShapeKind::IceCube, 1, 0},
    {"DoubleIceCubePowerup", ShapeKind::IceCube, 2, 0},
    {"SoapBubblePowerup", ShapeKind::SoapBubble, 0, 1.0f},
    {"DoubleSoapBubblePowerup", ShapeKind::SoapBubble, 0, 2.0f},
    {"LifePowerup", ShapeKind::Bottle, 0, 0},
    {"LightningPowerup", ShapeKind::Lightning, 0, 0},
}};

// Kinds that take their colour from the fifth part. Among the table kinds only the bottle has
// none, so its number is never range-checked.
bool HasColour(ShapeKind kind) {
    return kind != ShapeKind::Bottle && kind != ShapeKind::Stone &&
           kind != ShapeKind::Indestructible && kind != ShapeKind::GrayRock;
}

} // namespace

std::optional<ShapeRecipe> ClassifyShapeAsset(std::string_view assetName) {
    std::vector<std::string> tokens = SplitAssetName(assetName);
    if (tokens.size() < 5)
        return std::nullopt;
    // The fifth part uses integer grammar, and text that is not a number reads 0, so a fifth part
    // of "x" becomes colour 0.
    const int number = ValueReader::ToInt(tokens[4]);
    // With exactly six parts the sixth decides and the fourth is ignored. Seven or more parts skip
    // this branch and go to the kind table like five.
    if (tokens.size() == 6) {
        for (const FamilyEntry& family : kFamilies) {
            if (tokens[5] != family.word)
                continue;
            ShapeRecipe recipe{.kind = family.kind};
            // Only stones keep the number, as their picture variant. Indestructibles and gray
            // rocks ignore it.
            if (family.kind == ShapeKind::Stone)
                recipe.variant = number;
            return recipe;
        }
        // Six parts name an obstacle or nothing.
        return std::nullopt;
    }
    for (const KindEntry& entry : kKinds) {
        if (tokens[3] != entry.word)
            continue;
        // Layers and strength come from the table row. For example, DoubleSoapBubblePowerup gives
        // strength 2 and layers 0.
        ShapeRecipe recipe{.kind = entry.kind, .layers = entry.layers, .strength = entry.strength};
        if (HasColour(entry.kind)) {
            // A colour past the five would index pictures and tables that do
            // not exist.
            if (number < 0 || number >= kShapeColourCount)
                return std::nullopt;
            recipe.colour = number;
        }
        return recipe;
    }
    return std::nullopt;
}

namespace {

constexpr kesto::EnumWord<ShapeKind> kKindWords[]{
    {"coloured", ShapeKind::Coloured},
    {"monster", ShapeKind::Monster},
    {"iceCube", ShapeKind::IceCube},
    {"soapBubble", ShapeKind::SoapBubble},
    {"bottle", ShapeKind::Bottle},
    {"lightning", ShapeKind::Lightning},
    {"stone", ShapeKind::Stone},
    {"indestructible", ShapeKind::Indestructible},
    {"grayRock", ShapeKind::GrayRock},
};
constexpr kesto::EnumTable<ShapeKind> kKindNames{"shape kind", kKindWords};

} // namespace

std::string_view ShapeKindName(ShapeKind kind) {
    // An empty word from the table is reported as "unknown".
    std::string_view name = kKindNames.write(kind);
    return name.empty() ? "unknown" : name;
}

} // namespace tarbell
