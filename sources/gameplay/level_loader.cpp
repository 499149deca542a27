/*
 * Turns a level XML document into a LevelDescription. Every constructor, Open and OpenFile gathers
 * the bytes and calls Load. Load resets the description, parses the document and runs a Reader
 * over it. The Reader reads the Boundaries rectangle first, because it fixes the conversion from
 * editor to field units. It then handles each Layer with Items by its Name, and last reads the
 * root's custom parameters. A shared Context records the current layer, item and line, and Load
 * uses it to log where a plain Gluck arose before rethrowing it as GluckBadResource naming the
 * resource.
 */
#include "gameplay/level_loader.h"

#include "gameplay/value_reader.h"

#include "kesto/enum_table.h"
#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/document.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarbell {

namespace {

using kesto::xml::parser::Document;
using kesto::xml::parser::Node;

constexpr const char* kWhere = "LevelLoader::LevelLoader";

// Where the reader stands, for the log line that goes with an error.
struct Context {
    std::string layer;
    std::string item;
    int line = 0;

    std::string Describe() const {
        std::string text;
        if (!layer.empty())
            text += "layer \"" + layer + "\"";
        if (!item.empty())
            text += (text.empty() ? "" : ", ") + std::string("item \"") + item + "\"";
        if (line > 0)
            text += (text.empty() ? "" : ", ") + std::string("line ") + std::to_string(line);
        return text;
    }
};

class Reader {
public:
    // Holds references only, so the description, metrics and context must outlive the Reader.
    Reader(LevelDescription& description, const FieldMetrics& metrics, Context& context)
        : d_(description), metrics_(metrics), context_(context) {}

    void Read(const Node& root);

private:
    // Editor pixels to field units; both axes use the width ratio.
    kesto::Vector2f ToField(kesto::Vector2f p) const {
        // The ratio is editor width over field width, and the y axis is flipped from editor-down
        // to field-up. With bounds {100, 50, 1920, 1280} and fieldWidth 960 the ratio is 2, so
        // editor point (300, 250) becomes ((300-100)/2, (1280-200)/2) = (100, 540).
        const float ratio = d_.bounds.width / metrics_.fieldWidth;
        return {(p.x - d_.bounds.x) / ratio, (d_.bounds.height - (p.y - d_.bounds.y)) / ratio};
    }
    kesto::Rectf ToField(const EditorRect& r) const {
        kesto::Vector2f topLeft = ToField(kesto::Vector2f{r.x, r.y});
        kesto::Vector2f bottomRight = ToField(kesto::Vector2f{r.x + r.width, r.y + r.height});
        // The editor's top-left corner maps to the field rectangle's upper-left, so the result
        // starts at the lower-left corner. With the bounds above, editor rect {100, 50, 200, 100}
        // gives corners (0, 640) and (100, 590), hence {0, 590, 100, 50}.
        return {topLeft.x, bottomRight.y, bottomRight.x - topLeft.x, topLeft.y - bottomRight.y};
    }

    void Enter(const Node& item) {
        // Keeps the current layer and moves item and line to this item, so an error raised while
        // reading it names it.
        context_.item = item.GetAttribute("Name");
        context_.line = item.GetLine();
    }
    static EditorRect ReadEditorRect(const Node& item) {
        // The editor Position is the rectangle's top-left corner, and Width and Height extend
        // right and down.
        kesto::Vector2f position = ValueReader::ReadVector2(item, "Position");
        return {position.x, position.y, ValueReader::ReadFloat(item, "Width"),
                ValueReader::ReadFloat(item, "Height")};
    }

    void ReadBoundaries(const std::vector<Node>& layers);
    void ReadShapes(const Node& items);
    void ReadCannons(const Node& items);
    void ReadWater(const Node& items);
    void ReadDecorations(const Node& items);
    void ReadParameters(const Node& root);

    LevelDescription& d_;
    const FieldMetrics& metrics_;
    Context& context_;
};

void Reader::Read(const Node& root) {
    Node layers = root.GetChild("Layers");
    if (!layers)
        throw kesto::Gluck(kWhere, "Layers not found");
    std::vector<Node> layerList = layers.GetChildren("Layer");

    // The bounds fix the conversion, so they come first whatever the order.
    ReadBoundaries(layerList);

    for (const Node& layer : layerList) {
        Node items = layer.GetChild("Items");
        if (!items)
            continue;
        const std::string name = layer.GetAttribute("Name");
        // Resetting the whole context drops the item left over from the previous layer.
        context_ = Context{name, {}, layer.GetLine()};
        if (name == "Shapes")
            ReadShapes(items);
        else if (name == "Cannons")
            ReadCannons(items);
        else if (name == "Water")
            ReadWater(items);
        else if (name == "LandDecorations" || name == "SkyDecorations")
            ReadDecorations(items);
    }

    // The parameters belong to no layer, so the context names only the root's line.
    context_ = Context{{}, {}, root.GetLine()};
    ReadParameters(root);
    // Copied after ReadParameters so the decorations get the final water level and background.
    d_.decorations->waterLevel = d_.parameters.waterLevel;
    d_.decorations->backgroundType = d_.parameters.backgroundType;
}

void Reader::ReadBoundaries(const std::vector<Node>& layers) {
    std::vector<Node> boundaries;
    // Every Boundaries layer with Items is searched, not only the first one.
    for (const Node& layer : layers)
        if (layer.GetAttribute("Name") == "Boundaries")
            if (Node items = layer.GetChild("Items"))
                boundaries.push_back(items);

    bool found = false;
    for (const Node& items : boundaries) {
        context_ = Context{"Boundaries", {}, items.GetLine()};
        for (const Node& item : items.GetChildren("Item")) {
            if (item.GetAttribute("Name") != "BoundariesRectangle")
                continue;
            Enter(item);
            // When several BoundariesRectangle items exist, the last one read sets the bounds.
            d_.bounds = ReadEditorRect(item);
            found = true;
        }
    }
    // The checks below concern the rectangle as a whole, so the context names it without a line.
    context_ = Context{"Boundaries", "BoundariesRectangle", 0};
    if (!found)
        throw kesto::Gluck("LevelLoader::ReadBoundaries", "BoundariesRectangle not found");
    // Every position is divided by the width ratio.
    if (!(d_.bounds.width > 0))
        throw kesto::Gluck("LevelLoader::ReadBoundaries",
                           "BoundariesRectangle must have a positive Width");
    // The field rectangle is always the whole field in field units, whatever the editor bounds
    // are.
    d_.parameters.fieldRect = {0, 0, metrics_.fieldWidth, metrics_.fieldHeight};

    // A second pass, because ToField needs the final bounds. When several GravityPoint items
    // exist, the last one wins.
    for (const Node& items : boundaries) {
        for (const Node& item : items.GetChildren("Item")) {
            if (item.GetAttribute("Name") != "GravityPoint")
                continue;
            Enter(item);
            d_.parameters.gravityPoint = ToField(ValueReader::ReadVector2(item, "Position"));
            d_.parameters.gravityPointStrength = ValueReader::ReadCustomFloat(item, "gravity");
        }
    }
}

void Reader::ReadShapes(const Node& items) {
    for (const Node& item : items.GetChildren("Item")) {
        Enter(item);
        kesto::Vector2f position = ToField(ValueReader::ReadVector2(item, "Position"));
        // The asset comes from the asset_name value, and the placement's name is the item's Name
        // attribute.
        ShapePlacement placement{ValueReader::ReadString(item, "asset_name"),
                                 kesto::Atom(item.GetAttribute("Name")), position.x, position.y};
        d_.shapes.push_back(std::move(placement));
    }
}

void Reader::ReadCannons(const Node& items) {
    std::vector<Node> all = items.GetChildren("Item");
    // Only the first DefaultDestination item counts, because of the break below. It is kept here
    // for the fallback and also stored in the description.
    std::optional<kesto::Rectf> defaultDestination;
    for (const Node& item : all) {
        if (item.GetAttribute("Name") != "DefaultDestination")
            continue;
        Enter(item);
        defaultDestination = ToField(ReadEditorRect(item));
        d_.defaultDestination = *defaultDestination;
        break;
    }

    for (const Node& item : all) {
        const std::string name = item.GetAttribute("Name");
        // Any item whose Name contains "Cannon" is read as a cannon, such as "LeftCannon2".
        if (name.find("Cannon") == std::string::npos)
            continue;
        Enter(item);
        CannonDefinition cannon;
        cannon.name = kesto::Atom(name);
        // A weight of 0, a negative weight or NaN all fail the test below.
        cannon.weight = ValueReader::ReadCustomFloat(item, "weight");
        // A cannon's share of the launches is its weight over the sum: only a
        // weight above 0 means anything.
        if (!(cannon.weight > 0))
            throw kesto::Gluck("LevelLoader::ReadCannons", "Weight is not defined for cannon " + name);
        cannon.area = ToField(ReadEditorRect(item));

        // The destination property names another item of the same layer. While that item is read,
        // the context points at it, and Enter then returns it to the cannon.
        const std::string target = ValueReader::ReadCustomProperty(item, "destination");
        std::optional<kesto::Rectf> destination;
        if (!target.empty()) {
            for (const Node& other : all) {
                if (other.GetAttribute("Name") != target)
                    continue;
                context_.item = target;
                context_.line = other.GetLine();
                destination = ToField(ReadEditorRect(other));
                Enter(item);
                break;
            }
        }
        // Falls back to the DefaultDestination when the property is empty or names no item.
        if (!destination)
            destination = defaultDestination;
        // Without any target the launch direction would be undefined.
        if (!destination)
            throw kesto::Gluck("LevelLoader::ReadCannons",
                               "DefaultDestination not found for cannon " + name);
        cannon.destination = *destination;
        d_.cannons.push_back(cannon);
    }
}

void Reader::ReadWater(const Node& items) {
    for (const Node& item : items.GetChildren("Item")) {
        if (item.GetAttribute("Name") != "WaterRectangle")
            continue;
        Enter(item);
        // The top edge of the rectangle is its editor position.
        *d_.parameters.waterLevel = ToField(ValueReader::ReadVector2(item, "Position")).y;
    }
}

void Reader::ReadDecorations(const Node& items) {
    for (const Node& item : items.GetChildren("Item")) {
        Enter(item);
        DecorationPlacement placement;
        kesto::Vector2f position = ToField(ValueReader::ReadVector2(item, "Position"));
        placement.x = position.x;
        placement.y = position.y;
        placement.assetName = ValueReader::ReadString(item, "asset_name");
        if (item.HasChild("Rotation"))
            placement.angle = -ValueReader::ReadFloat(item, "Rotation");
        if (item.HasChild("Scale")) {
            kesto::Vector2f scale = ValueReader::ReadVector2(item, "Scale");
            placement.scaleX = scale.x;
            placement.scaleY = scale.y;
        }
        d_.decorations->placements.push_back(std::move(placement));
    }
}

constexpr kesto::EnumWord<BackgroundType> kBackgroundWords[]{
    {"BackgroundDay", BackgroundType::Day},
    {"BackgroundNight", BackgroundType::Night},
    {"BackgroundUnderwater", BackgroundType::Underwater},
};
constexpr kesto::EnumTable<BackgroundType> kBackgrounds{"backgroundType", kBackgroundWords};

// Any other word (or none) is a day.
BackgroundType BackgroundTypeFromText(std::string_view text) {
    // Maps the three words of kBackgroundWords to their types.
    return kBackgrounds.find(text).value_or(BackgroundType::Day);
}

void Reader::ReadParameters(const Node& root) {
    using V = ValueReader;
    LevelParameters& p = d_.parameters;
    // The same ratio as ToField, so the editor distance waterLevelRaise becomes field units: 60 at
    // ratio 2 gives 30.
    const float ratio = d_.bounds.width / metrics_.fieldWidth;
    // Integer percents become fractions: 25 gives 0.25.
    auto percent = [&](std::string_view name) { return float(V::ReadCustomInt(root, name)) / 100.0f; };
    auto flag = [&](std::string_view name) { return V::ReadCustomInt(root, name) != 0; };

    p.waterLevelRaise = V::ReadCustomFloat(root, "waterLevelRaise") / ratio;
    p.waterUpTime = V::ReadCustomFloat(root, "waterUpTime");
    p.waterDownTime = V::ReadCustomFloat(root, "waterDownTime");
    p.waterUpTransitionTime = V::ReadCustomFloat(root, "waterUpTransitionTime");
    p.maxShapeCount = V::ReadCustomInt(root, "maxShapeCount");
    p.linearDumping = V::ReadCustomInt(root, "linearDumping");
    p.initialDropCount = V::ReadCustomInt(root, "initialDropCount");
    p.parallelStarCount = V::ReadCustomInt(root, "parallelStarCount");
    p.starCountGoal = V::ReadCustomInt(root, "starCountGoal");
    // Absent levelEnergy means 100.
    p.levelEnergy = V::IsCustomPropertyExist(root, "levelEnergy") ? V::ReadCustomInt(root, "levelEnergy") : 100;
    // The name probabilityBonusColor is used when present; otherwise probabilityBonusColorPowerup
    // is read.
    p.probabilityBonusColor = V::IsCustomPropertyExist(root, "probabilityBonusColor")
                                  ? percent("probabilityBonusColor")
                                  : percent("probabilityBonusColorPowerup");
    p.probabilitySoapBubble = percent("probabilitySoapBubblePowerup");
    p.probabilityRock = percent("probabilityRock");
    // Absent probabilityFishSpawn gives -1.
    p.fishSpawnInterval = V::IsCustomPropertyExist(root, "probabilityFishSpawn")
                              ? float(V::ReadCustomInt(root, "probabilityFishSpawn"))
                              : -1.0f;
    p.threeColors = flag("threeColors");
    p.disableLightning = flag("disableLightning");
    p.disableAchievements = flag("disableAchievements");
    p.probabilityBonusColorGrowSpeed = V::ReadCustomFloat(root, "probabilityBonusColorGrowSpeed");
    p.probabilityRockGrowSpeed = V::ReadCustomFloat(root, "probabilityRockGrowSpeed");
    p.backgroundType = BackgroundTypeFromText(V::ReadCustomProperty(root, "backgroundType"));
    // Only a night level changes monsterGroupSize; other backgrounds keep the LevelParameters
    // value.
    if (p.backgroundType == BackgroundType::Night)
        p.monsterGroupSize = 100;
    // Gravity is read as an integer and defaults to 10 when the property is absent.
    p.gravity = V::IsCustomPropertyExist(root, "gravity") ? float(V::ReadCustomInt(root, "gravity")) : 10.0f;
}

} // namespace

// Using the process-wide metrics reads the camera and sizes files on their first use.
LevelLoader::LevelLoader(kesto::resource::Resource& stream)
    : LevelLoader(stream, FieldMetrics::Instance()) {}

LevelLoader::LevelLoader(kesto::resource::Resource& stream, const FieldMetrics& metrics)
    : resourceName_(stream.name()), metrics_(metrics) {
    std::vector<std::uint8_t> bytes = kesto::resource::read_all(stream);
    // The bytes stay alive until Load returns.
    Load(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

LevelLoader::LevelLoader(std::string_view bytes, std::string resourceName, const FieldMetrics& metrics)
    : resourceName_(std::move(resourceName)), metrics_(metrics) {
    Load(bytes);
}

std::string LevelLoader::LevelPath(std::string_view fileName) {
    return "data/levels/" + std::string(fileName) + ".xml";
}

LevelLoader LevelLoader::Open(std::string_view resourceName) {
    return Open(resourceName, FieldMetrics::Instance());
}

LevelLoader LevelLoader::Open(std::string_view resourceName, const FieldMetrics& metrics) {
    kesto::FilesystemString path(resourceName);
    auto stream = kesto::resource::create_resource(path);
    if (!stream || !stream->is_valid())
        throw kesto::GluckBadResource("LevelLoader::Open", "resource not found", path.str());
    std::vector<std::uint8_t> bytes = kesto::resource::read_all(*stream);
    return LevelLoader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       path.str(), metrics);
}

LevelLoader LevelLoader::OpenFile(const std::string& path, const FieldMetrics& metrics) {
    std::error_code error;
    // A folder opens as a stream but reads nothing.
    std::ifstream in;
    // The error_code overload does not throw. If the check itself fails, it returns false and the
    // open is still tried.
    if (!std::filesystem::is_directory(path, error))
        in.open(path, std::ios::binary);
    if (!in)
        throw kesto::GluckBadResource("LevelLoader::OpenFile", "cannot read the file", path);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reaching the end of the file sets only eof and fail, so bad() alone marks a read error.
    if (in.bad())
        throw kesto::GluckBadResource("LevelLoader::OpenFile", "cannot read the file", path);
    return LevelLoader(bytes, path, metrics);
}

std::unique_ptr<LevelDecorations> LevelLoader::TakeDecorations() {
    // Leaves the description's decorations null; a second call returns null.
    return std::move(description_.decorations);
}

void LevelLoader::Load(std::string_view bytes) {
    // Clears everything a previous load left and gives the decorations a fresh object.
    description_ = LevelDescription{};
    description_.decorations = std::make_unique<LevelDecorations>();
    description_.decorations->waterLevel = description_.parameters.waterLevel;

    Document document(bytes.data(), bytes.size());
    if (!document.valid())
        throw kesto::GluckBadResource(kWhere, "malformed XML: " + document.error(), resourceName_);

    Context context;
    try {
        Reader(description_, metrics_, context).Read(document.GetRoot());
    } catch (const kesto::GluckBadResource&) {
        throw;
    } catch (const kesto::Gluck& e) {
        std::string where = context.Describe();
        kesto::logs::log_if_exists(resourceName_ + (where.empty() ? "" : ": " + where) + ": " +
                                   e.description() + "\n");
        // Rethrown with the original where and description, now naming the resource.
        throw kesto::GluckBadResource(e.where(), e.description(), resourceName_);
    }
}

} // namespace tarbell
