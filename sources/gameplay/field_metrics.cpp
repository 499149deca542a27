/*
 * Builds FieldMetrics from two XML documents. The camera document is required: its CameraParallel
 * Width and Height set scale and extraHeight, and they fill both the screen and the field sizes.
 * The optional sizes document can then override the screen size from GameScreen. From GameField it
 * can override the field size and offset, and scale and extraHeight are recomputed from that
 * field. It can also set the background coefficient. Every problem throws GluckBadResource
 * carrying kWhere and the file name. Read fetches both documents through the resource manager, and
 * Instance caches the result.
 */
#include "gameplay/field_metrics.h"

#include "kesto/gluck.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/document.h"

#include <string>

namespace tarbell {

namespace {

constexpr const char* kCameraFile = "data/default.camera";
constexpr const char* kSizesFile = "data/sizes.xml";
constexpr const char* kWhere = "FieldMetrics::FieldMetrics";

using kesto::xml::parser::Document;
using kesto::xml::parser::Node;

std::unique_ptr<Document> Parse(std::string_view text, const char* file) {
    auto document = std::make_unique<Document>(text.data(), text.size());
    if (!document->valid())
        throw kesto::GluckBadResource(kWhere, "malformed XML: " + document->error(), file);
    return document;
}

Node RequireChild(const Node& parent, std::string_view name, const char* file) {
    Node child = parent.GetChild(name);
    if (!child)
        throw kesto::GluckBadResource(kWhere, "Unable to find node " + std::string(name), file);
    return child;
}

// An absent attribute leaves `out` alone; one that is present must be a number.
bool ReadAttribute(const Node& node, std::string_view name, float& out, const char* file) {
    // An attribute written as "" cannot be told from a missing one; both count as absent.
    std::string text = node.GetAttribute(name);
    if (text.empty())
        return false;
    float value = 0;
    if (!kesto::xml::convert(text, value))
        throw kesto::GluckBadResource(kWhere,
                                      node.GetName() + " attribute " + std::string(name) +
                                          " is not a number: \"" + text + "\"",
                                      file);
    out = value;
    return true;
}

void RequireAttribute(const Node& node, std::string_view name, float& out, const char* file) {
    if (!ReadAttribute(node, name, out, file))
        throw kesto::GluckBadResource(
            kWhere, node.GetName() + " has no attribute " + std::string(name), file);
}

// Every distance is divided by the width somewhere, so a width that is not
// positive would poison the whole field.
void SetFieldWidth(FieldMetrics& m, float width, float height, const Node& node, const char* file) {
    // Written as !(width > 0) so that NaN is refused as well as zero and negatives.
    if (!(width > 0))
        throw kesto::GluckBadResource(kWhere, node.GetName() + " Width must be positive", file);
    // For example, a 1920 x 1440 field gives scale 1920 / 960 = 2 and extraHeight 1440 - 1920 /
    // 1.5 = 160; a 1920 x 1280 field gives extraHeight 0.
    m.scale = width / FieldMetrics::kReferenceWidth;
    m.extraHeight = height - width / 1.5f;
}

void ReadCamera(FieldMetrics& m, std::string_view text) {
    auto document = Parse(text, kCameraFile);
    Node camera = RequireChild(document->GetRoot(), "CameraParallel", kCameraFile);
    float width = 0, height = 0;
    // Both attributes must be present and numeric; either gap throws before any member of m
    // changes.
    RequireAttribute(camera, "Width", width, kCameraFile);
    RequireAttribute(camera, "Height", height, kCameraFile);
    SetFieldWidth(m, width, height, camera, kCameraFile);
    // The camera gives the screen and the field the same size; sizes.xml may later set them apart.
    m.fieldWidth = m.screenWidth = width;
    m.fieldHeight = m.screenHeight = height;
}

void ReadSizes(FieldMetrics& m, std::string_view text) {
    auto document = Parse(text, kSizesFile);
    Node root = document->GetRoot();
    if (Node screen = root.GetChild("GameScreen")) {
        // The GameScreen sizes are stored only; they do not affect scale or extraHeight.
        ReadAttribute(screen, "Width", m.screenWidth, kSizesFile);
        ReadAttribute(screen, "Height", m.screenHeight, kSizesFile);
    }
    if (Node field = root.GetChild("GameField")) {
        ReadAttribute(field, "Width", m.fieldWidth, kSizesFile);
        ReadAttribute(field, "Height", m.fieldHeight, kSizesFile);
        ReadAttribute(field, "OffsetX", m.offsetX, kSizesFile);
        // Uses the field size as it now stands. A GameField that omits Width or Height keeps the
        // camera's value, and scale is still recomputed and checked.
        SetFieldWidth(m, m.fieldWidth, m.fieldHeight, field, kSizesFile);
    }
    if (Node background = root.GetChild("Background"))
        ReadAttribute(background, "Coefficient", m.backgroundCoefficient, kSizesFile);
}

std::optional<std::string> ReadResource(const char* name) {
    auto stream = kesto::resource::create_resource(kesto::FilesystemString(name));
    if (!stream || !stream->is_valid())
        return std::nullopt;
    auto bytes = kesto::resource::read_all(*stream);
    // Copies the bytes into a string so the parser gets plain text.
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

FieldMetrics FieldMetrics::FromText(std::string_view camera, std::optional<std::string_view> sizes) {
    FieldMetrics m;
    ReadCamera(m, camera);
    // Without a sizes document, the camera values stand for the screen and the field alike, with
    // offsetX 0 and coefficient 1.
    if (sizes)
        ReadSizes(m, *sizes);
    return m;
}

FieldMetrics FieldMetrics::Read() {
    auto camera = ReadResource(kCameraFile);
    if (!camera)
        throw kesto::GluckBadResource(kWhere, "resource not found", kCameraFile);
    // A missing sizes resource is not an error, unlike the camera one.
    auto sizes = ReadResource(kSizesFile);
    if (sizes)
        return FromText(*camera, std::string_view(*sizes));
    return FromText(*camera, std::nullopt);
}

const FieldMetrics& FieldMetrics::Instance() {
    static const FieldMetrics instance = Read();
    return instance;
}

} // namespace tarbell
