#pragma once
// Level files: what they place and how the field is set up.
//
// A level file is an editor scene: named layers of named items, each item
// with an optional "CustomProperties" list, and level-wide properties on the
// root. LevelLoader reads one whole file into a LevelDescription, turning
// every editor position (pixels, y down, origin anywhere) into field units
// (y up, origin at the lower-left corner of the field) through the item
// "BoundariesRectangle". The description is plain data; the running level is
// built from it elsewhere. Menu backgrounds read the same files and keep only
// the decorations.
//
// Errors throw kesto::GluckBadResource with the file's name as resource; the
// layer, item and line at fault go to the log just before.

#include "gameplay/field_metrics.h"
#include "gameplay/level_parameters.h"
#include "gameplay/shape_asset.h"

#include "kesto/atom.h"
#include "kesto/math.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::resource {
class Resource;
}

namespace tarbell {

// A rectangle as the editor writes it: x, y of the top-left corner, pixels,
// y growing downwards.
struct EditorRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct ShapePlacement {
    std::string assetName;
    kesto::Atom name;
    float x = 0, y = 0; // field units

    // What the asset name asks for; nothing means the placement is dropped.
    std::optional<ShapeRecipe> Recipe() const { return ClassifyShapeAsset(assetName); }
};

struct CannonDefinition {
    kesto::Atom name;
    float weight = 0;             // > 0; cannons are picked in proportion to it
    kesto::Rectf area;            // launched from (left, bottom, width, height)
    kesto::Rectf destination;     // aimed at
};

struct DecorationPlacement {
    float x = 0, y = 0;           // field units
    float scaleX = 1, scaleY = 1;
    float angle = 0;              // radians, the editor's rotation negated
    std::string assetName;
};

// The part of a level the background is built from.
struct LevelDecorations {
    std::shared_ptr<float> waterLevel;
    BackgroundType backgroundType = BackgroundType::Day;
    std::vector<DecorationPlacement> placements; // land and sky, in file order
};

struct LevelDescription {
    LevelParameters parameters;
    EditorRect bounds;                 // editor pixels
    kesto::Rectf defaultDestination;   // field units
    std::unique_ptr<LevelDecorations> decorations;
    std::vector<ShapePlacement> shapes;
    std::vector<CannonDefinition> cannons;
};

class LevelLoader {
public:
    // Reads the whole stream (its name is used in errors).
    explicit LevelLoader(kesto::resource::Resource& stream);
    LevelLoader(kesto::resource::Resource& stream, const FieldMetrics& metrics);
    // The same over bytes in memory.
    LevelLoader(std::string_view bytes, std::string resourceName, const FieldMetrics& metrics);

    // "data/levels/" + fileName + ".xml", as the catalogue names levels.
    static std::string LevelPath(std::string_view fileName);
    // Opens a resource by name and reads it; a missing resource throws
    // GluckBadResource("LevelLoader::Open", "resource not found", name).
    static LevelLoader Open(std::string_view resourceName);
    static LevelLoader Open(std::string_view resourceName, const FieldMetrics& metrics);
    // Reads a level file by its path on disk (absolute or relative to the
    // working folder), as an author names it on a command line; the path as
    // given names the file in errors. A file that cannot be read throws
    // GluckBadResource("LevelLoader::OpenFile", "cannot read the file", path).
    static LevelLoader OpenFile(const std::string& path, const FieldMetrics& metrics);

    const LevelDescription& Description() const { return description_; }
    const std::string& ResourceName() const { return resourceName_; }

    // The decorations alone (menu backgrounds); the rest is of no further use.
    std::unique_ptr<LevelDecorations> TakeDecorations();

private:
    void Load(std::string_view bytes);

    std::string resourceName_;
    FieldMetrics metrics_;
    LevelDescription description_;
};

} // namespace tarbell
