/*
 * Word tables that map attribute words to enum values. Each EnumTable pairs a label with its word
 * array and is built once, on first use, as a function-local static. Vertical alignment and layout
 * rules accept each word both bare and with a prefix, so two words map to one value. log_bad_word
 * sends a message to the log when a log exists and yields false.
 */
#include "kesto/lib3d/scene/enums.h"

#include "kesto/logs/log.h"

namespace kesto::lib3d::node {

namespace {

// One table serves both axes. AlignX uses LEFT, RIGHT and CENTER, and AlignY uses TOP, BOTTOM and
// CENTER, as the gradient attribute table shows.
constexpr std::array<EnumWord<Align>, 5> kAlign{{
    {"CENTER", Align::Center},
    {"LEFT", Align::Left},
    {"RIGHT", Align::Right},
    {"TOP", Align::Top},
    {"BOTTOM", Align::Bottom},
}};

constexpr std::array<EnumWord<Alignment>, 3> kAlignment{{
    {"LEFT", Alignment::Left},
    {"CENTER", Alignment::Center},
    {"RIGHT", Alignment::Right},
}};

// Each value appears twice, bare and with the VA_ prefix.
constexpr std::array<EnumWord<VAlignment>, 8> kVAlignment{{
    {"TOP", VAlignment::Top},
    {"VA_TOP", VAlignment::Top},
    {"MIDDLE", VAlignment::Middle},
    {"VA_MIDDLE", VAlignment::Middle},
    {"BOTTOM_BASELINE", VAlignment::BottomBaseline},
    {"VA_BOTTOM_BASELINE", VAlignment::BottomBaseline},
    {"BOTTOM_BLOCK", VAlignment::BottomBlock},
    {"VA_BOTTOM_BLOCK", VAlignment::BottomBlock},
}};

// Each value appears twice, bare and with the LR_ prefix.
constexpr std::array<EnumWord<LayoutRules>, 4> kLayoutRules{{
    {"DEFAULT", LayoutRules::Default},
    {"LR_DEFAULT", LayoutRules::Default},
    {"JAPANESE", LayoutRules::Japanese},
    {"LR_JAPANESE", LayoutRules::Japanese},
}};

constexpr std::array<EnumWord<Direction>, 4> kDirection{{
    {"LEFT", Direction::Left},
    {"RIGHT", Direction::Right},
    {"UP", Direction::Up},
    {"DOWN", Direction::Down},
}};

} // namespace

const EnumTable<Align>& align_words() {
    static const EnumTable<Align> table{"alignment (AlignX, AlignY)", kAlign};
    return table;
}
const EnumTable<Alignment>& alignment_words() {
    static const EnumTable<Alignment> table{"Alignment", kAlignment};
    return table;
}
const EnumTable<VAlignment>& valignment_words() {
    static const EnumTable<VAlignment> table{"VAlignment", kVAlignment};
    return table;
}
const EnumTable<LayoutRules>& layout_rules_words() {
    static const EnumTable<LayoutRules> table{"LayoutRules", kLayoutRules};
    return table;
}
const EnumTable<Direction>& direction_words() {
    static const EnumTable<Direction> table{"Direction", kDirection};
    return table;
}

// Returning false lets a reader report a bad word and fail in one return statement.
bool log_bad_word(const std::string& line) {
    logs::log_if_exists(line);
    return false;
}

} // namespace kesto::lib3d::node
