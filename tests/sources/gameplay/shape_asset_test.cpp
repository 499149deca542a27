/*
 * Checks the two steps of shape asset classification. SplitAssetName breaks a name at '/', '-' and
 * '\\' into parts. ClassifyShapeAsset turns the parts into a ShapeRecipe with a kind, colour,
 * variant, layer count and strength, or into no recipe when the name fits no known family. The
 * table pins which parts matter and which spellings are rejected.
 */
#include "gameplay/shape_asset.h"

#include <gtest/gtest.h>

using namespace tarbell;

TEST(ShapeAsset, SplitsAtEverySeparator) {
    using V = std::vector<std::string>;
    // Empty pieces between separators are kept, a leading separator gives an empty first part, a
    // trailing separator adds nothing, and an empty name gives no parts.
    EXPECT_EQ(SplitAssetName("a/b-c\\d"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitAssetName("a//b"), (V{"a", "", "b"}));
    EXPECT_EQ(SplitAssetName("a/b/"), (V{"a", "b"}));
    EXPECT_EQ(SplitAssetName("/a"), (V{"", "a"}));
    EXPECT_EQ(SplitAssetName(""), V{});
}

TEST(ShapeAsset, KindsByName) {
    struct Case {
        const char* asset;
        std::optional<ShapeKind> kind;
        // Unset numbers default to zero, so short rows expect zero colour, variant, layers and
        // strength.
        int colour = 0, variant = 0, layers = 0;
        float strength = 0;
    };
    // With five parts, the fourth picks the family and the fifth gives the colour index; a
    // non-number reads as 0, 4 is accepted and 5 or 9 give no recipe. Double powerup forms double
    // the layers or the strength, and the third part may be any word. With exactly six parts, the
    // sixth must be land, indestructible or rock in lowercase, and it picks the obstacle kind.
    // With seven parts the sixth is ignored.
    const Case cases[] = {
        {"shapes/field/red/Normal/0", ShapeKind::Coloured, 0},
        {"shapes/field/orange/Normal/4", ShapeKind::Coloured, 4},
        {"shapes/field/blue/Starred/2", ShapeKind::Monster, 2},
        {"shapes/field/red/IceCubePowerup/0", ShapeKind::IceCube, 0, 0, 1},
        {"shapes/field/red/DoubleIceCubePowerup/3", ShapeKind::IceCube, 3, 0, 2},
        {"shapes/field/red/SoapBubblePowerup/1", ShapeKind::SoapBubble, 1, 0, 0, 1.0f},
        {"shapes/field/red/DoubleSoapBubblePowerup/1", ShapeKind::SoapBubble, 1, 0, 0, 2.0f},
        {"shapes/field/bonus/LifePowerup/0", ShapeKind::Bottle},
        {"shapes/field/red/LightningPowerup/2", ShapeKind::Lightning, 2},
        {"shapes/field/obstacle/Stone/3/land", ShapeKind::Stone, 0, 3},
        {"shapes/field/obstacle/Normal/0/indestructible", ShapeKind::Indestructible},
        {"shapes/field/obstacle/Normal/1/rock", ShapeKind::GrayRock}, // whatever the fourth says
        {"shapes-field\\red/Normal/1", ShapeKind::Coloured, 1},
        {"shapes/field/red/Normal/0/extra/more", ShapeKind::Coloured, 0}, // sixth part unused
        {"shapes/field/red/Normal/1/glitter", std::nullopt},             // six parts: no family
        {"shapes/field/x/Normal/0/gravel", std::nullopt},
        {"shapes/field/x/Normal/0/", ShapeKind::Coloured, 0},            // an empty sixth is no sixth
        {"shapes/field/red/Normal/x", ShapeKind::Coloured, 0},           // not a number: 0
        {"shapes/field/red/Normal", std::nullopt},                      // four parts
        {"shapes/field/red/Square/0", std::nullopt},
        {"shapes/field/red/normal/0", std::nullopt},                    // names are exact
        {"shapes/field/red/Normal/5", std::nullopt},                    // no sixth colour
        {"shapes/field/red/Starred/9", std::nullopt},
        {"shapes/field/red/Starred/-1", std::nullopt}, // "-" separates: six parts, the sixth "1"
        {"shapes/field/x/Stone/3/Land", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        std::optional<ShapeRecipe> recipe = ClassifyShapeAsset(c.asset);
        // ASSERT ends the case when presence differs, so c.kind is dereferenced below only when
        // both sides hold a value.
        ASSERT_EQ(recipe.has_value(), c.kind.has_value());
        if (!recipe)
            continue;
        // ShapeKindName shows the kind that was actually produced when the comparison fails.
        EXPECT_EQ(recipe->kind, *c.kind) << ShapeKindName(recipe->kind);
        EXPECT_EQ(recipe->colour, c.colour);
        EXPECT_EQ(recipe->variant, c.variant);
        EXPECT_EQ(recipe->layers, c.layers);
        EXPECT_FLOAT_EQ(recipe->strength, c.strength);
    }
}
