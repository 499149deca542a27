#pragma once
// The geometry of the playing field, shared by every gameplay module.
//
// Gameplay distances are tuned for a field 960 units wide; `scale` turns them
// into the field actually used. Field units grow upwards from the lower-left
// corner of the field. The process-wide instance is read once, on first use,
// from "data/default.camera" (required) and "data/sizes.xml" (optional), and
// never changes afterwards.

#include <optional>
#include <string_view>

namespace kesto::xml::parser {
class Node;
}

namespace tarbell {

struct FieldMetrics {
    static constexpr float kReferenceWidth = 960.0f;

    float scale = 1.0f;          // field width / 960
    float extraHeight = 0.0f;    // field height - field width / 1.5
    float offsetX = 0.0f;        // horizontal offset of the field on the screen
    float screenWidth = 960.0f;
    float screenHeight = 640.0f;
    float fieldWidth = 960.0f;   // field units
    float fieldHeight = 640.0f;
    float backgroundCoefficient = 1.0f;

    // Reads both files through the resource manager on the first call.
    static const FieldMetrics& Instance();

    // Builds metrics from the camera document and, when given, the sizes
    // document (both as raw XML). Throws GluckBadResource naming the file and
    // the element or attribute at fault.
    static FieldMetrics FromText(std::string_view camera, std::optional<std::string_view> sizes);
    // Reads "data/default.camera" and "data/sizes.xml" now.
    static FieldMetrics Read();
};

} // namespace tarbell
