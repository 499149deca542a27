#pragma once
// What a decoration item of a level file shows.
//
// The item's asset name has exactly three parts ("decorations/land/
// TreeSymbol2"); the third says which picture family it belongs to and its
// trailing digits pick the variant. Names of any other shape show nothing.

#include <optional>
#include <string>
#include <string_view>

namespace tarbell {

enum class DecorationKind { SkyIsland, Island, Tree, Sun, Moon };

struct DecorationPicture {
    DecorationKind kind;
    std::string picture; // "data/decorations/tree2"; no extension
    // Night levels darken every decoration but the moon.
    bool tinted = true;
};

std::optional<DecorationPicture> ClassifyDecorationAsset(std::string_view assetName);

} // namespace tarbell
