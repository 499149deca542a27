/*
 * Exercises LevelLoader on inline level documents. It covers the conversion of editor pixels into
 * field units relative to the boundaries rectangle, property defaults and unit conversions,
 * background words, cannon targets, and decoration order with the shared water level. It also pins
 * the exception and log text for broken levels. Levels come from the fixture helpers through Load,
 * or from files in a temporary program folder through LevelLoader::Open. The last test covers the
 * ValueReader helpers for custom properties, vectors and strings.
 */
#include "level_fixture.h"

#include "gameplay/value_reader.h"

#include "kesto/gluck.h"
#include "kesto/resource/resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tarbell;

using namespace tarbell::gameplay_test;

namespace {

// The root CustomProperties block is present, so reading root properties does not throw, yet every
// property takes its default.
const std::string kNoProperties = "<CustomProperties/>";

// Bounds at (100, 50), 1920 editor pixels wide: two editor pixels per field unit.
std::string DoubleSizeBounds() { return Bounds(100, 50, 1920, 1280); }

// Compares a rectangle field by field; y is flipped, so bottom is the lower edge measured up from
// the field's base.
void ExpectRect(const kesto::Rectf& r, float left, float bottom, float w, float h) {
    EXPECT_FLOAT_EQ(r.left, left);
    EXPECT_FLOAT_EQ(r.bottom, bottom);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

} // namespace

TEST(LevelLoader, ConvertsEditorPixelsToFieldUnits) {
    const std::string cannons = Layer(
        "Cannons", RectItem("DefaultDestination", 500, 450, 400, 200) +
                       RectItem("Cannon1", 140, 130, 160, 120, Properties({{"weight", "2.5"}})));
    const std::string shapes =
        Layer("Shapes", Item("Red", 300, 250, "<asset_name>shapes/field/red/Normal/0</asset_name>"));
    const std::string water = Layer("Water", RectItem("WaterRectangle", 100, 1050, 1920, 280));
    const std::string gravity =
        Layer("Boundaries", Item("GravityPoint", 1060, 690, Properties({{"gravity", "12.5"}})));
    // Boundaries come last: they are still read before anything is converted.
    LevelLoader loader = Load(Level(kNoProperties.c_str(),
                                    gravity + cannons + shapes + water + DoubleSizeBounds()));
    const LevelDescription& d = loader.Description();

    // The bounds stay in editor pixels, while the field rect comes from the default metrics (960 x
    // 640) rather than from the bounds.
    EXPECT_FLOAT_EQ(d.bounds.x, 100);
    EXPECT_FLOAT_EQ(d.bounds.width, 1920);
    ExpectRect(d.parameters.fieldRect, 0, 0, 960, 640);

    ASSERT_EQ(d.shapes.size(), 1u);
    EXPECT_EQ(d.shapes[0].name, kesto::Atom("Red"));
    EXPECT_EQ(d.shapes[0].assetName, "shapes/field/red/Normal/0");
    EXPECT_FLOAT_EQ(d.shapes[0].x, 100); // (300 - 100) / 2
    EXPECT_FLOAT_EQ(d.shapes[0].y, 540); // (1280 - (250 - 50)) / 2

    ASSERT_EQ(d.cannons.size(), 1u);
    EXPECT_FLOAT_EQ(d.cannons[0].weight, 2.5f);
    // Cannon area: left (140 - 100) / 2 = 20, bottom (1280 - (130 - 50) - 120) / 2 = 540, and the
    // size 160 x 120 halves to 80 x 60.
    ExpectRect(d.cannons[0].area, 20, 540, 80, 60);
    // DefaultDestination gives left (500 - 100) / 2 = 200 and bottom (1280 - 400 - 200) / 2 = 340,
    // and 400 x 200 halves to 200 x 100.
    ExpectRect(d.defaultDestination, 200, 340, 200, 100);
    ExpectRect(d.cannons[0].destination, 200, 340, 200, 100);

    EXPECT_FLOAT_EQ(*d.parameters.waterLevel, 140); // top edge: (1280 - 1000) / 2
    // GravityPoint (1060, 690) gives x (1060 - 100) / 2 = 480 and y (1280 - 640) / 2 = 320, the
    // centre of the field.
    EXPECT_FLOAT_EQ(d.parameters.gravityPoint.x, 480);
    EXPECT_FLOAT_EQ(d.parameters.gravityPoint.y, 320);
    // The gravity property of the point is copied unscaled.
    EXPECT_FLOAT_EQ(d.parameters.gravityPointStrength, 12.5f);
}

// A 1920-wide field makes each editor pixel of the 960-wide default bounds two field units: (480,
// 320) gives x 480 * 2 = 960 and y (640 - 320) * 2 = 640.
TEST(LevelLoader, FollowsTheFieldWidthOfTheMetrics) {
    FieldMetrics wide = FieldMetrics::FromText(
        "<Camera><CameraParallel Width=\"1920\" Height=\"1080\"/></Camera>", std::nullopt);
    LevelLoader loader =
        Load(Level(kNoProperties.c_str(),
                   Bounds() + Layer("Shapes", Item("S", 480, 320, "<asset_name>a/b/c/Normal/1</asset_name>"))),
             wide);
    EXPECT_FLOAT_EQ(loader.Description().shapes[0].x, 960);
    EXPECT_FLOAT_EQ(loader.Description().shapes[0].y, 640);
    ExpectRect(loader.Description().parameters.fieldRect, 0, 0, 1920, 1080);
}

TEST(LevelLoader, DefaultsWhenTheLevelSetsNothing) {
    LevelLoader loader = Load(Level(kNoProperties.c_str(), Bounds()));
    const LevelParameters& p = loader.Description().parameters;
    EXPECT_FLOAT_EQ(*p.waterLevel, -50); // no water layer: below the field
    EXPECT_EQ(p.maxShapeCount, 0);       // absent reads 0, not the 30 set before reading
    EXPECT_EQ(p.levelEnergy, 100);
    EXPECT_EQ(p.maxMana, 100);
    // With no fish spawn probability the interval is -1, while an explicit 0 gives 0, as the next
    // test shows.
    EXPECT_FLOAT_EQ(p.fishSpawnInterval, -1);
    EXPECT_FLOAT_EQ(p.gravity, 10);
    EXPECT_EQ(p.backgroundType, BackgroundType::Day);
    EXPECT_EQ(p.minGroupSize, 2);
    EXPECT_EQ(p.monsterGroupSize, 5);
    EXPECT_EQ(p.starCountGoal, 0);
    EXPECT_FLOAT_EQ(p.probabilityBonusColor, 0);
    EXPECT_FALSE(p.threeColors);
    EXPECT_FLOAT_EQ(p.gravityPointStrength, 0);
    EXPECT_TRUE(loader.Description().cannons.empty());
}

TEST(LevelLoader, ReadsAndConvertsLevelProperties) {
    // Values come in both the wrapped string form and bare text (linearDumping, backgroundType),
    // and include a fraction, a non-number and an empty value.
    const std::string properties =
        "<CustomProperties>" + Property("maxShapeCount", "7.5") + Property("starCountGoal", "4") +
        Property("levelEnergy", "0") + Property("probabilityFishSpawn", "0") +
        Property("probabilityBonusColor", "25") + Property("probabilityBonusColorPowerup", "50") +
        Property("probabilitySoapBubblePowerup", "3") + Property("probabilityRock", "abc") +
        Property("threeColors", "2") + Property("disableLightning", "0") +
        Property("waterLevelRaise", "100") + Property("waterUpTime", "12.5") +
        Property("probabilityBonusColorGrowSpeed", "0.5") + Property("gravity", "") +
        "<Property Name=\"linearDumping\">3</Property>" +
        "<Property Name=\"backgroundType\">BackgroundNight</Property></CustomProperties>";
    LevelLoader loader = Load(Level(properties.c_str(), DoubleSizeBounds()));
    const LevelParameters& p = loader.Description().parameters;
    // 7.5 is truncated to 7 for an integer field.
    EXPECT_EQ(p.maxShapeCount, 7);
    EXPECT_EQ(p.starCountGoal, 4);
    EXPECT_EQ(p.levelEnergy, 0);
    EXPECT_FLOAT_EQ(p.fishSpawnInterval, 0);
    EXPECT_FLOAT_EQ(p.probabilityBonusColor, 0.25f); // wins over the Powerup spelling
    // Probabilities are percentages divided by 100: 3 gives 0.03, just as 25 gave 0.25.
    EXPECT_FLOAT_EQ(p.probabilitySoapBubble, 0.03f);
    EXPECT_FLOAT_EQ(p.probabilityRock, 0);           // not a number
    // Flags are read as numbers: 2 reads as true and 0 as false.
    EXPECT_TRUE(p.threeColors);
    EXPECT_FALSE(p.disableLightning);
    EXPECT_FLOAT_EQ(p.waterLevelRaise, 50);          // editor pixels, two per field unit
    EXPECT_FLOAT_EQ(p.waterUpTime, 12.5f);
    EXPECT_FLOAT_EQ(p.probabilityBonusColorGrowSpeed, 0.5f);
    EXPECT_FLOAT_EQ(p.gravity, 0);                   // present but empty
    EXPECT_EQ(p.linearDumping, 3);
    EXPECT_EQ(p.backgroundType, BackgroundType::Night);
    // No monsterGroupSize entry is given, yet the value differs from the 5 seen when no properties
    // are set.
    EXPECT_EQ(p.monsterGroupSize, 100);
}

TEST(LevelLoader, BackgroundWordsAndTheBonusColourFallback) {
    struct Case {
        const char* background;
        BackgroundType type;
    };
    // Background words match exactly, so the lowercase spelling falls back to Day.
    for (Case c : {Case{"BackgroundUnderwater", BackgroundType::Underwater}, Case{"BackgroundNight", BackgroundType::Night},
                   Case{"BackgroundDay", BackgroundType::Day}, Case{"backgroundnight", BackgroundType::Day}}) {
        SCOPED_TRACE(c.background);
        const std::string properties = Properties(
            {{"backgroundType", c.background}, {"probabilityBonusColorPowerup", "40"}});
        LevelLoader loader = Load(Level(properties.c_str(), Bounds()));
        EXPECT_EQ(loader.Description().parameters.backgroundType, c.type);
        // The decorations carry the same background type as the parameters.
        EXPECT_EQ(loader.Description().decorations->backgroundType, c.type);
        // With only the Powerup spelling present, probabilityBonusColor takes its value: 40 gives
        // 0.4.
        EXPECT_FLOAT_EQ(loader.Description().parameters.probabilityBonusColor, 0.4f);
    }
}

TEST(LevelLoader, CannonsFindTheirTargets) {
    // The default bounds are 960 x 640 at the origin, so x maps one to one and the bottom is 640 -
    // y - height; for example Target gives 640 - 540 - 100 = 0.
    const std::string items =
        RectItem("DefaultDestination", 400, 300, 100, 100) +
        RectItem("Target", 0, 540, 100, 100) +
        RectItem("LeftCannon", 0, 0, 50, 50, Properties({{"weight", "1"}, {"destination", "Target"}})) +
        RectItem("xCannonx", 100, 0, 50, 50, Properties({{"weight", "3"}, {"destination", "Missing"}})) +
        RectItem("Decoy", 200, 0, 50, 50, Properties({{"weight", "3"}}));
    LevelLoader loader = Load(Level(kNoProperties.c_str(), Bounds() + Layer("Cannons", items)));
    const auto& cannons = loader.Description().cannons;
    ASSERT_EQ(cannons.size(), 2u); // "Decoy" and "DefaultDestination" are no cannons
    EXPECT_EQ(cannons[0].name, kesto::Atom("LeftCannon"));
    ExpectRect(cannons[0].destination, 0, 0, 100, 100);
    // The name carries Cannon in its middle and still counts, while Decoy does not count even
    // though it has a weight.
    EXPECT_EQ(cannons[1].name, kesto::Atom("xCannonx"));
    // An unknown destination name falls back to the default destination.
    EXPECT_FLOAT_EQ(cannons[1].weight, 3);
    ExpectRect(cannons[1].destination, 400, 240, 100, 100); // the default one
}

TEST(LevelLoader, DecorationsKeepDocumentOrderAndShareTheWaterLevel) {
    const std::string layers =
        Bounds() +
        Layer("SkyDecorations", Item("Sun", 100, 100, "<asset_name>decorations/sky/Sun</asset_name>")) +
        Layer("Water", RectItem("WaterRectangle", 0, 500, 960, 140)) +
        Layer("LandDecorations",
              Item("Tree", 200, 600,
                   "<asset_name>decorations/land/TreeSymbol2</asset_name><Rotation>0.5</Rotation>"
                   "<Scale><X>2</X><Y>3</Y></Scale>")) +
        Layer("SkyDecorations", Item("Isle", 300, 50, "<asset_name>decorations/sky/SkyIslandSymbol1</asset_name>")) +
        "<Layer Name=\"Shapes\"/>" + Layer("Unknown", Item("X", 0, 0));
    // Two SkyDecorations layers sit around a LandDecorations layer; placements come out in
    // document order, and the empty Shapes layer and the Unknown layer add nothing.
    LevelLoader loader = Load(Level(kNoProperties.c_str(), layers));
    // The water pointer is copied from the description before the decorations are taken.
    const std::shared_ptr<float> water = loader.Description().parameters.waterLevel;
    std::unique_ptr<LevelDecorations> decorations = loader.TakeDecorations();
    ASSERT_TRUE(decorations);
    // The description and the decorations hold the same water level object, so a change through
    // one is seen by the other.
    EXPECT_EQ(decorations->waterLevel, water);
    // The water top at 500 gives 640 - 500 = 140 under one-to-one bounds.
    EXPECT_FLOAT_EQ(*water, 140);
    ASSERT_EQ(decorations->placements.size(), 3u);
    EXPECT_EQ(decorations->placements[0].assetName, "decorations/sky/Sun");
    // Without Scale or Rotation a placement gets scaleX 1 and angle 0.
    EXPECT_FLOAT_EQ(decorations->placements[0].scaleX, 1);
    EXPECT_FLOAT_EQ(decorations->placements[0].angle, 0);
    const DecorationPlacement& tree = decorations->placements[1];
    EXPECT_FLOAT_EQ(tree.x, 200);
    // A point item maps its y as 640 - 600 = 40 with no height taken off, and its rotation is
    // negated.
    EXPECT_FLOAT_EQ(tree.y, 40);
    EXPECT_FLOAT_EQ(tree.angle, -0.5f);
    EXPECT_FLOAT_EQ(tree.scaleX, 2);
    EXPECT_FLOAT_EQ(tree.scaleY, 3);
    EXPECT_EQ(decorations->placements[2].assetName, "decorations/sky/SkyIslandSymbol1");
}

TEST(LevelLoader, RejectsBrokenLevelsNamingTheFile) {
    const std::string weighted = Properties({{"weight", "1"}});
    struct Case {
        const char* name;
        std::string xml;
        // The qualified method name that where() must report.
        const char* where;
        const char* message;
        const char* logged; // what the log line must name besides the file
    };
    // Each case gives the reporting method, the exact description (null skips that check, as for
    // the parser's own message) and a word the log must carry next to the file name (empty skips
    // the log check). A weight of -2 is reported exactly like a missing weight.
    const Case cases[] = {
        {"no layers", "<LevelScene><CustomProperties/></LevelScene>", "LevelLoader::LevelLoader",
         "Layers not found", ""},
        {"no bounds", Level(kNoProperties.c_str(), Layer("Shapes", "")),
         "LevelLoader::ReadBoundaries", "BoundariesRectangle not found", "BoundariesRectangle"},
        {"zero width", Level(kNoProperties.c_str(), Bounds(0, 0, 0, 640)),
         "LevelLoader::ReadBoundaries", "BoundariesRectangle must have a positive Width",
         "BoundariesRectangle"},
        {"no root properties", Level(nullptr, Bounds()), "ValueReader::ReadCustomProperty",
         "Unable to find CustomProperties", "line"},
        {"cannon without weight",
         Level(kNoProperties.c_str(),
               Bounds() + Layer("Cannons", RectItem("DefaultDestination", 0, 0, 9, 9) +
                                               RectItem("BigCannon", 0, 0, 9, 9, "<CustomProperties/>"))),
         "LevelLoader::ReadCannons", "Weight is not defined for cannon BigCannon", "BigCannon"},
        {"cannon with a negative weight",
         Level(kNoProperties.c_str(),
               Bounds() + Layer("Cannons", RectItem("DefaultDestination", 0, 0, 9, 9) +
                                               RectItem("BigCannon", 0, 0, 9, 9,
                                                        Properties({{"weight", "-2"}})))),
         "LevelLoader::ReadCannons", "Weight is not defined for cannon BigCannon", "BigCannon"},
        {"cannon without properties",
         Level(kNoProperties.c_str(), Bounds() + Layer("Cannons", RectItem("Cannon", 0, 0, 9, 9))),
         "ValueReader::ReadCustomProperty", "Unable to find CustomProperties", "Cannon"},
        {"cannon without any target",
         Level(kNoProperties.c_str(), Bounds() + Layer("Cannons", RectItem("Cannon", 0, 0, 9, 9, weighted))),
         "LevelLoader::ReadCannons", "DefaultDestination not found for cannon Cannon", "Cannon"},
        {"cannon without height",
         Level(kNoProperties.c_str(), Bounds() + Layer("Cannons", Item("Cannon", 0, 0, "<Width>5</Width>" + weighted))),
         "ValueReader::CheckNodeForNull", "Unable to find node Height", "Cannon"},
        {"shape without asset",
         Level(kNoProperties.c_str(), Bounds() + Layer("Shapes", Item("Lonely", 1, 2))),
         "ValueReader::CheckNodeForNull", "Unable to find node asset_name", "Lonely"},
        {"gravity point without properties",
         Level(kNoProperties.c_str(), Bounds() + Layer("Boundaries", Item("GravityPoint", 1, 2))),
         "ValueReader::ReadCustomProperty", "Unable to find CustomProperties", "GravityPoint"},
        {"decoration without position",
         Level(kNoProperties.c_str(),
               Bounds() + Layer("LandDecorations", "<Item Name=\"Tree\"><asset_name>a/b/c</asset_name></Item>")),
         "ValueReader::CheckNodeForNull", "Unable to find node Position", "Tree"},
        {"malformed", "<LevelScene><Layers></LevelScene>", "LevelLoader::LevelLoader", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Collects log output during the case so that it can be searched after the throw.
        tarbell::test::LogCapture log;
        try {
            Load(c.xml);
            ADD_FAILURE() << "accepted";
        } catch (const kesto::GluckBadResource& e) {
            // Every failure names the level file, whichever reader method raised it.
            EXPECT_EQ(e.resource(), kLevelName);
            EXPECT_EQ(e.where(), c.where);
            if (c.message)
                EXPECT_EQ(e.description(), c.message);
            if (*c.logged) {
                EXPECT_NE(log.text().find(kLevelName), std::string::npos) << log.text();
                EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
            }
        }
    }
}

TEST(LevelLoader, CannonWithAValidTargetNeedsNoDefault) {
    const std::string items =
        RectItem("Target", 0, 0, 10, 10) +
        RectItem("Cannon", 0, 0, 9, 9, Properties({{"weight", "1"}, {"destination", "Target"}}));
    // A cannon whose destination names an existing item needs no DefaultDestination; Target at (0,
    // 0), 10 x 10, gives bottom 640 - 0 - 10 = 630.
    LevelLoader loader = Load(Level(kNoProperties.c_str(), Bounds() + Layer("Cannons", items)));
    ASSERT_EQ(loader.Description().cannons.size(), 1u);
    ExpectRect(loader.Description().cannons[0].destination, 0, 630, 10, 10);
}

TEST(LevelLoader, OpenReadsThroughTheResourceManager) {
    tarbell::test::TempDir app;
    tarbell::test::TempDir home;
    tarbell::test::PathScope scope(app.path(), home.path());
    // The manager resolves "%app_path%" when it is built.
    kesto::resource::install_manager_factory(kesto::resource::default_manager);
    // The file is written in lowercase, and opening LevelPath("Meadow") below still reaches it
    // under the lowercase resource name.
    app.write("data/levels/meadow.xml", Level(kNoProperties.c_str(), Bounds()));
    EXPECT_EQ(LevelLoader::LevelPath("meadow"), "data/levels/meadow.xml");
    LevelLoader loader = LevelLoader::Open(LevelLoader::LevelPath("Meadow"), FieldMetrics{});
    EXPECT_EQ(loader.ResourceName(), "data/levels/meadow.xml");
    try {
        // A missing file is reported through GluckBadResource instead of an empty loader.
        LevelLoader::Open("data/levels/absent.xml", FieldMetrics{});
        ADD_FAILURE() << "opened a missing level";
    } catch (const kesto::GluckBadResource& e) {
        EXPECT_EQ(e.resource(), "data/levels/absent.xml");
        EXPECT_EQ(e.description(), "resource not found");
    }
}

TEST(ValueReader, PropertyTextForms) {
    // The item holds properties in bare, wrapped and empty forms, plus a duplicated name and two
    // plain child elements.
    const std::string xml =
        "<Item><CustomProperties>"
        "<Property Name=\"plain\">12</Property>"
        "<Property Name=\"wrapped\"><string>7.5</string></Property>"
        "<Property Name=\"empty\"/>"
        "<Property Name=\"twice\">1</Property><Property Name=\"twice\">2</Property>"
        "</CustomProperties><Size><X>3</X><Y>-4.5</Y></Size><Label>hi</Label></Item>";
    kesto::xml::parser::Document document(xml.data(), xml.size());
    ASSERT_TRUE(document.valid());
    auto item = document.GetRoot();
    EXPECT_EQ(ValueReader::ReadCustomProperty(item, "plain"), "12");
    // Reading 7.5 as an int truncates it to 7.
    EXPECT_EQ(ValueReader::ReadCustomInt(item, "wrapped"), 7);
    EXPECT_FLOAT_EQ(ValueReader::ReadCustomFloat(item, "wrapped"), 7.5f);
    // An empty property reads as an empty string, or as 0 when read as an int, and still counts as
    // existing.
    EXPECT_EQ(ValueReader::ReadCustomProperty(item, "empty"), "");
    EXPECT_EQ(ValueReader::ReadCustomInt(item, "empty"), 0);
    EXPECT_EQ(ValueReader::ReadCustomInt(item, "twice"), 1); // the first one
    EXPECT_EQ(ValueReader::ReadCustomProperty(item, "Plain"), ""); // names are exact
    EXPECT_TRUE(ValueReader::IsCustomPropertyExist(item, "empty"));
    EXPECT_FALSE(ValueReader::IsCustomPropertyExist(item, "none"));
    EXPECT_EQ(ValueReader::ReadVector2(item, "Size"), (kesto::Vector2f{3, -4.5f}));
    EXPECT_EQ(ValueReader::ReadString(item, "Label"), "hi");
    auto label = item.GetChild("Label");
    // Label has no CustomProperties child, so even the existence check throws instead of returning
    // false.
    EXPECT_THROW(ValueReader::IsCustomPropertyExist(label, "x"), kesto::Gluck);
    // ReadFloat has no fallback value, so a missing child is an error.
    EXPECT_THROW(ValueReader::ReadFloat(item, "Missing"), kesto::Gluck);
}
