/*
 * Checks that a GluckBadResource caught as its base Gluck keeps its place, description and
 * resource name. It also checks that what() joins them as `place: description (resource "name")`.
 */
#include "kesto/gluck.h"

#include <gtest/gtest.h>

TEST(Gluck, CarriesPlaceDescriptionAndResource) {
    try {
        throw kesto::GluckBadResource("kesto::lib3d::node::create_from_resource",
                                      "error parsing resource", "data/x.scene");
    } catch (const kesto::Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::lib3d::node::create_from_resource");
        EXPECT_EQ(e.description(), "error parsing resource");
        // Catching by base reference keeps the derived object, so the cast must succeed.
        auto* bad = dynamic_cast<const kesto::GluckBadResource*>(&e);
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(bad->resource(), "data/x.scene");
        EXPECT_STREQ(e.what(), "kesto::lib3d::node::create_from_resource: error parsing resource "
                               "(resource \"data/x.scene\")");
    }
}
