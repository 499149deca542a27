// Feeds arbitrary bytes to the atlas reader: it may reject them or raise a
// Gluck, but must never crash, hang or read out of bounds.
#include "kesto/gluck.h"
#include "kesto/lib3d/material/atlas.h"
#include "kesto/logs/log.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* log = [] {
        auto* creator = new kesto::logs::LogCreator();
        kesto::logs::log().set_echo(false);
        return creator;
    }();
    (void)log;
    kesto::lib3d::material::AtlasDefinition def;
    try {
        if (kesto::lib3d::material::parse_atlas_definition(
                std::string_view(reinterpret_cast<const char*>(data), size), def, "fuzz.atlas")) {
            for (const auto& frame : def.frames)
                if (frame.rect.width <= 0 || frame.rect.height <= 0)
                    __builtin_trap(); // accepted a frame without area
        }
    } catch (const kesto::Gluck&) {
    }
    return 0;
}
