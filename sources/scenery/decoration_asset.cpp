/*
 * Decides which decoration picture an asset name shows. It splits the name, takes the third part,
 * tests that part for family substrings in a fixed order and appends the part's trailing digits to
 * the family's file stem. The sun and the moon have a single picture and ignore the digits.
 */
#include "scenery/decoration_asset.h"

#include "gameplay/shape_asset.h"

#include <cctype>

namespace tarbell {

namespace {

// The decimal digits at the end of a token ("" when there are none).
std::string TrailingDigits(std::string_view token) {
    // Walks back from the end while the characters are digits: "TreeSymbol12" gives "12" and
    // "Tree" gives "".
    std::size_t start = token.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(token[start - 1])))
        --start;
    return std::string(token.substr(start));
}

} // namespace

std::optional<DecorationPicture> ClassifyDecorationAsset(std::string_view assetName) {
    const std::vector<std::string> tokens = SplitAssetName(assetName);
    // A name with two or four parts shows nothing, even when its third part would match.
    if (tokens.size() != 3)
        return std::nullopt;
    const std::string& name = tokens[2];
    // Without trailing digits the path is the bare stem, so "TreeSymbol" maps to
    // "data/decorations/tree".
    const std::string n = TrailingDigits(name);
    const std::string folder = "data/decorations/";
    // "SkyIslandSymbol" also contains "IslandSymbol": it is asked first.
    if (name.find("SkyIslandSymbol") != std::string::npos)
        return DecorationPicture{DecorationKind::SkyIsland, folder + "sky_island" + n};
    if (name.find("IslandSymbol") != std::string::npos)
        return DecorationPicture{DecorationKind::Island, folder + "island" + n};
    if (name.find("TreeSymbol") != std::string::npos)
        return DecorationPicture{DecorationKind::Tree, folder + "tree" + n};
    if (name.find("Sun") != std::string::npos)
        return DecorationPicture{DecorationKind::Sun, folder + "sun"};
    // The false clears tinted, so the moon alone keeps its colour on night levels.
    if (name.find("Moon") != std::string::npos)
        return DecorationPicture{DecorationKind::Moon, folder + "moon", false};
    return std::nullopt;
}

} // namespace tarbell
