/*
 * Checks how FieldMetrics derives field and screen sizes, scale, extra height, x offset and
 * background coefficient from a required camera document and an optional sizes document. FromText
 * takes the camera text and an optional sizes text, and any entry in the sizes text overrides what
 * the camera gave. Bad input throws GluckBadResource naming the offending file and element or
 * attribute. Read takes both documents from data/default.camera and data/sizes.xml in the program
 * folder, treating the second as optional.
 */
#include "gameplay/field_metrics.h"

#include "kesto/gluck.h"
#include "kesto/resource/resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tarbell;

namespace {

// Builds a camera document whose single CameraParallel element carries the given attribute text
// verbatim.
std::string Camera(const char* attributes) {
    return std::string("<Camera><CameraParallel ") + attributes + "/></Camera>";
}

} // namespace

TEST(FieldMetrics, CameraAloneSetsFieldAndScreen) {
    FieldMetrics m = FieldMetrics::FromText(Camera("Width=\"1920\" Height=\"1080\""), std::nullopt);
    // Scale is field width over 960, so 1920 / 960 = 2. Extra height is the field height beyond
    // width / 1.5, so 1080 - 1280 = -200.
    EXPECT_FLOAT_EQ(m.scale, 2);
    EXPECT_FLOAT_EQ(m.extraHeight, 1080 - 1920 / 1.5f);
    EXPECT_FLOAT_EQ(m.fieldWidth, 1920);
    EXPECT_FLOAT_EQ(m.screenWidth, 1920);
    EXPECT_FLOAT_EQ(m.fieldHeight, 1080);
    EXPECT_FLOAT_EQ(m.screenHeight, 1080);
    // With no sizes document the offset stays 0 and the background coefficient 1.
    EXPECT_FLOAT_EQ(m.offsetX, 0);
    EXPECT_FLOAT_EQ(m.backgroundCoefficient, 1);
}

TEST(FieldMetrics, SizesOverrideTheCamera) {
    FieldMetrics m = FieldMetrics::FromText(
        Camera("Width=\"960\" Height=\"640\""),
        std::string_view("<Sizes><GameScreen Width=\"1280\" Height=\"720\"/>"
                         "<GameField Width=\"1152\" Height=\"720\" OffsetX=\"64\"/>"
                         "<Background Coefficient=\"1.25\"/></Sizes>"));
    // GameScreen sets the screen, GameField sets the field and its offset, and scale and extra
    // height follow the field: 1152 / 960 = 1.2 and 720 - 768 = -48.
    EXPECT_FLOAT_EQ(m.screenWidth, 1280);
    EXPECT_FLOAT_EQ(m.screenHeight, 720);
    EXPECT_FLOAT_EQ(m.fieldWidth, 1152);
    EXPECT_FLOAT_EQ(m.fieldHeight, 720);
    EXPECT_FLOAT_EQ(m.offsetX, 64);
    EXPECT_FLOAT_EQ(m.scale, 1.2f);
    EXPECT_FLOAT_EQ(m.extraHeight, 720 - 1152 / 1.5f);
    EXPECT_FLOAT_EQ(m.backgroundCoefficient, 1.25f);

    // A sizes file that only moves the background keeps the camera's field.
    FieldMetrics partial = FieldMetrics::FromText(
        Camera("Width=\"960\" Height=\"640\""),
        std::string_view("<Sizes><Background Coefficient=\"2\"/></Sizes>"));
    // The field keeps the camera's width of 960, so the scale is 960 / 960 = 1.
    EXPECT_FLOAT_EQ(partial.scale, 1);
    EXPECT_FLOAT_EQ(partial.backgroundCoefficient, 2);
}

TEST(FieldMetrics, RejectsBadFilesNamingThem) {
    struct Case {
        std::string camera;
        std::optional<std::string> sizes;
        const char* file;
        const char* mentions;
    };
    // Each case names the file the error must cite and a phrase its description must contain. The
    // bad inputs are a missing CameraParallel, a camera Width that is missing, non-numeric or
    // zero, unparsable XML, and a sizes GameField Width that is not a number or is negative.
    const Case cases[] = {
        {"<Camera/>", std::nullopt, "data/default.camera", "CameraParallel"},
        {Camera("Height=\"640\""), std::nullopt, "data/default.camera", "Width"},
        {Camera("Width=\"wide\" Height=\"640\""), std::nullopt, "data/default.camera", "Width"},
        {Camera("Width=\"0\" Height=\"640\""), std::nullopt, "data/default.camera", "Width"},
        {"<Camera>", std::nullopt, "data/default.camera", "malformed"},
        {Camera("Width=\"960\" Height=\"640\""), "<Sizes><GameField Width=\"x\"/></Sizes>",
         "data/sizes.xml", "GameField attribute Width"},
        {Camera("Width=\"960\" Height=\"640\""), "<Sizes><GameField Width=\"-5\"/></Sizes>",
         "data/sizes.xml", "GameField Width"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera + " / " + c.sizes.value_or("-"));
        try {
            // The optional string_view points into the case's own string, which lives for the
            // whole loop iteration.
            FieldMetrics::FromText(c.camera, c.sizes ? std::optional<std::string_view>(*c.sizes)
                                                     : std::nullopt);
            // Reached only when FromText returns instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const kesto::GluckBadResource& e) {
            EXPECT_EQ(e.resource(), c.file);
            EXPECT_NE(e.description().find(c.mentions), std::string::npos) << e.description();
        }
    }
}

TEST(FieldMetrics, ReadsTheProgramFolder) {
    tarbell::test::TempDir app;
    tarbell::test::TempDir home;
    tarbell::test::PathScope scope(app.path(), home.path());
    // The manager resolves "%app_path%" when it is built.
    kesto::resource::install_manager_factory(kesto::resource::default_manager);
    EXPECT_THROW(FieldMetrics::Read(), kesto::GluckBadResource); // the camera is required

    // A 480-wide camera alone gives a scale of 480 / 960 = 0.5.
    app.write("data/default.camera", Camera("Width=\"480\" Height=\"320\""));
    EXPECT_FLOAT_EQ(FieldMetrics::Read().scale, 0.5f); // sizes.xml is optional

    app.write("data/sizes.xml", "<Sizes><GameField Width=\"960\" Height=\"640\" OffsetX=\"8\"/></Sizes>");
    // The sizes file widens the field to 960 (scale 1) and sets the offset, while the screen width
    // still comes from the camera.
    FieldMetrics m = FieldMetrics::Read();
    EXPECT_FLOAT_EQ(m.scale, 1);
    EXPECT_FLOAT_EQ(m.offsetX, 8);
    EXPECT_FLOAT_EQ(m.screenWidth, 480);
}
