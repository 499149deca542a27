// tarbell-tool level-info: prints what the game reads from a level file, in
// field units, as one JSON object.

#include "commands.h"

#include "gameplay/field_metrics.h"
#include "gameplay/level_loader.h"

#include "kesto/resource/resource.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace tarbell::tool {
namespace {

constexpr const char* kUsage = "usage: tarbell-tool level-info FILE [--root DIR]\n";

// Builds JSON text by appending to the public text member. Callers must follow each Key with
// exactly one value or Begin, and close each Begin with an End of the matching bracket. Nothing
// here checks the nesting, so a slip yields invalid JSON without any error.
class Json {
public:
    std::string text;

    // Writes the quoted key and a colon, then sets fresh_ so the value that follows gets no comma.
    // For example, Begin('{'), Key("a"), Number(1), Key("b") gives {"a":1,"b":
    void Key(std::string_view key) {
        Separate();
        Quote(key);
        text += ':';
        fresh_ = true;
    }
    void Number(double value) {
        Separate();
        // NaN and the infinities have no JSON spelling, so they are written as null rather than as
        // invalid text.
        if (!std::isfinite(value)) {
            text += "null";
            return;
        }
        char buffer[40];
        // %.9g gives nine significant digits, enough to tell any two floats apart; 0.1f, passed as
        // a double, prints 0.100000001.
        std::snprintf(buffer, sizeof buffer, "%.9g", value);
        text += buffer;
    }
    void Integer(long long value) {
        Separate();
        text += std::to_string(value);
    }
    void Bool(bool value) {
        Separate();
        text += value ? "true" : "false";
    }
    void Null() {
        Separate();
        text += "null";
    }
    void String(std::string_view value) {
        Separate();
        Quote(value);
    }
    // Opening a container sets fresh_, so its first member gets no comma before it.
    void Begin(char bracket) {
        Separate();
        text += bracket;
        fresh_ = true;
    }
    // End does not call Separate, so no comma goes before the closing bracket. Clearing fresh_
    // makes the next sibling get one.
    void End(char bracket) {
        text += bracket;
        fresh_ = false;
    }
    // An array of four numbers; the Rectf overload passes them as left, bottom, width, height.
    void Rect(float a, float b, float c, float d) {
        Begin('[');
        for (float v : {a, b, c, d})
            Number(v);
        End(']');
    }
    void Rect(const kesto::Rectf& r) { Rect(r.left, r.bottom, r.width, r.height); }

private:
    // Escapes the quote, the backslash and the control bytes below 0x20. Bytes from 0x80 up are
    // copied unchanged, so UTF-8 passes through as is. Reading each byte as unsigned char keeps
    // those high bytes out of the c < 0x20 test.
    void Quote(std::string_view value) {
        text += '"';
        for (unsigned char c : value) {
            switch (c) {
            case '"': text += "\\\""; break;
            case '\\': text += "\\\\"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            case '\t': text += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    text += buffer;
                } else {
                    text += static_cast<char>(c);
                }
            }
        }
        text += '"';
    }
    // A value after another in the same container needs a comma; the first
    // one, and a value right after its key, does not.
    void Separate() {
        // The check on text.empty() keeps a comma from ever starting the text.
        if (!fresh_ && !text.empty())
            text += ',';
        fresh_ = false;
    }
    // True right after Begin or Key, and at the start of the text, when no comma may be written.
    bool fresh_ = true;
};

// Writes every field of LevelParameters under the key "parameters". It must therefore be called
// where a key may stand, that is inside an object.
void WriteParameters(Json& j, const LevelParameters& p) {
    j.Key("parameters");
    j.Begin('{');
    j.Key("waterLevel"); j.Number(*p.waterLevel);
    j.Key("waterLevelRaise"); j.Number(p.waterLevelRaise);
    j.Key("waterUpTime"); j.Number(p.waterUpTime);
    j.Key("waterDownTime"); j.Number(p.waterDownTime);
    j.Key("waterUpTransitionTime"); j.Number(p.waterUpTransitionTime);
    j.Key("maxShapeCount"); j.Integer(p.maxShapeCount);
    j.Key("linearDumping"); j.Integer(p.linearDumping);
    j.Key("initialDropCount"); j.Integer(p.initialDropCount);
    j.Key("parallelStarCount"); j.Integer(p.parallelStarCount);
    j.Key("starCountGoal"); j.Integer(p.starCountGoal);
    j.Key("levelEnergy"); j.Integer(p.levelEnergy);
    j.Key("maxMana"); j.Integer(p.maxMana);
    j.Key("probabilityBonusColor"); j.Number(p.probabilityBonusColor);
    j.Key("probabilitySoapBubble"); j.Number(p.probabilitySoapBubble);
    j.Key("probabilityRock"); j.Number(p.probabilityRock);
    j.Key("fishSpawnInterval"); j.Number(p.fishSpawnInterval);
    j.Key("threeColors"); j.Bool(p.threeColors);
    j.Key("disableLightning"); j.Bool(p.disableLightning);
    j.Key("disableAchievements"); j.Bool(p.disableAchievements);
    j.Key("probabilityBonusColorGrowSpeed"); j.Number(p.probabilityBonusColorGrowSpeed);
    j.Key("probabilityRockGrowSpeed"); j.Number(p.probabilityRockGrowSpeed);
    j.Key("gravityPoint");
    j.Begin('[');
    j.Number(p.gravityPoint.x);
    j.Number(p.gravityPoint.y);
    j.End(']');
    j.Key("gravityPointStrength"); j.Number(p.gravityPointStrength);
    // The enum is written as its underlying integer, not as a name.
    j.Key("backgroundType"); j.Integer(static_cast<int>(p.backgroundType));
    j.Key("gravity"); j.Number(p.gravity);
    j.Key("fieldRect"); j.Rect(p.fieldRect);
    j.Key("minGroupSize"); j.Integer(p.minGroupSize);
    j.Key("monsterGroupSize"); j.Integer(p.monsterGroupSize);
    j.End('}');
}

// Each shape is one object with its asset name, name and position. When Recipe() gives no value,
// kind is null and no further keys follow. Otherwise the kind name comes first, then the fields
// that kind carries.
void WriteShape(Json& j, const ShapePlacement& s) {
    j.Begin('{');
    j.Key("assetName"); j.String(s.assetName);
    j.Key("name"); j.String(s.name.str());
    j.Key("x"); j.Number(s.x);
    j.Key("y"); j.Number(s.y);
    j.Key("kind");
    std::optional<ShapeRecipe> recipe = s.Recipe();
    if (!recipe) {
        j.Null();
        j.End('}');
        return;
    }
    j.String(ShapeKindName(recipe->kind));
    // Stone adds variant; IceCube adds colour and layers; SoapBubble adds colour and strength.
    // Coloured, Monster and Lightning add colour. Any other kind writes only its name.
    switch (recipe->kind) {
    case ShapeKind::Stone: j.Key("variant"); j.Integer(recipe->variant); break;
    case ShapeKind::IceCube:
        j.Key("colour"); j.Integer(recipe->colour);
        j.Key("layers"); j.Integer(recipe->layers);
        break;
    case ShapeKind::SoapBubble:
        j.Key("colour"); j.Integer(recipe->colour);
        j.Key("strength"); j.Number(recipe->strength);
        break;
    case ShapeKind::Coloured:
    case ShapeKind::Monster:
    case ShapeKind::Lightning: j.Key("colour"); j.Integer(recipe->colour); break;
    default: break;
    }
    j.End('}');
}

// The top-level object repeats waterLevel and backgroundType beside the full parameters object.
// The bounds are passed field by field because they use x, y, width and height rather than a
// Rectf.
std::string Describe(const LevelDescription& d) {
    Json j;
    j.Begin('{');
    WriteParameters(j, d.parameters);
    j.Key("bounds"); j.Rect(d.bounds.x, d.bounds.y, d.bounds.width, d.bounds.height);
    j.Key("defaultDestination"); j.Rect(d.defaultDestination);
    j.Key("waterLevel"); j.Number(*d.parameters.waterLevel);
    j.Key("backgroundType"); j.Integer(static_cast<int>(d.parameters.backgroundType));
    j.Key("shapes");
    j.Begin('[');
    for (const ShapePlacement& s : d.shapes)
        WriteShape(j, s);
    j.End(']');
    j.Key("cannons");
    j.Begin('[');
    for (const CannonDefinition& c : d.cannons) {
        j.Begin('{');
        j.Key("name"); j.String(c.name.str());
        j.Key("weight"); j.Number(c.weight);
        j.Key("area"); j.Rect(c.area);
        j.Key("destination"); j.Rect(c.destination);
        j.End('}');
    }
    j.End(']');
    j.Key("decorations");
    j.Begin('[');
    // When there are no decorations, the array is still written, empty, so the key is always
    // present.
    if (d.decorations) {
        for (const DecorationPlacement& p : d.decorations->placements) {
            j.Begin('{');
            j.Key("x"); j.Number(p.x);
            j.Key("y"); j.Number(p.y);
            j.Key("scaleX"); j.Number(p.scaleX);
            j.Key("scaleY"); j.Number(p.scaleY);
            j.Key("angle"); j.Number(p.angle);
            j.Key("assetName"); j.String(p.assetName);
            j.End('}');
        }
    }
    j.End(']');
    j.End('}');
    return j.text;
}

// --root takes the next argument, and the first argument not starting with "--" is FILE. A second
// file, an unknown option, or --root as the last argument prints the usage and returns 2.
int run(std::span<char*> args) {
    std::string file;
    std::string root;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        if (a == "--root" && i + 1 < args.size()) {
            root = args[++i];
        } else if (file.empty() && !a.starts_with("--")) {
            file = a;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (file.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The program folder and the resource manager are set up before the loader opens the file, so
    // the game data it reads besides FILE comes from DIR, as the summary describes.
    use_program_folder(root);
    kesto::resource::install_manager_factory(kesto::resource::game_manager);
    // Errors are thrown as GluckBadResource and reported by main().
    LevelLoader loader = LevelLoader::OpenFile(file, FieldMetrics::Read());
    std::string json = Describe(loader.Description());
    json += '\n';
    // A failed write or flush returns 1, so truncated JSON is not reported as success.
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tarbell-tool level-info: cannot write to standard output\n");
        return 1;
    }
    return 0;
}

const Registration registration({
    .name = "level-info",
    .usage = "FILE [--root DIR]",
    .summary = "print the level read from the file FILE (a path on disk; the game's other "
               "data from DIR/data.pak, then DIR/) as JSON in field units",
    .run = run,
});

} // namespace
} // namespace tarbell::tool
