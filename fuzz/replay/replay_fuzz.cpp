// Feeds arbitrary bytes to the replay reader. A file may be refused (a
// GluckBadResource naming it and the line) but must never crash, hang or
// read out of bounds; an accepted one writes back to lines that read the
// same events again.
#include "kesto/gluck.h"
#include "replay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<tarbell::ReplayEvent> events;
    try {
        events = tarbell::ParseReplay(text, "fuzz.replay");
    } catch (const kesto::GluckBadResource& error) {
        if (error.resource() != "fuzz.replay" || error.description().rfind("line ", 0) != 0)
            std::abort();
        return 0;
    }
    std::string written = std::string(tarbell::kReplayHeader) + "\n";
    for (const tarbell::ReplayEvent& event : events)
        written += tarbell::FormatReplayEvent(event) + "\n";
    if (tarbell::ParseReplay(written, "again") != events)
        std::abort();
    return 0;
}
