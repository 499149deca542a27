#pragma once
// The leaderboards' rivals, read once from
// "data/leaderboards/leaderboards.xml": the root (any name) holds one
// "StandardMode" and one "ZenMode" element (the first of each counts), each
// with "Record" elements carrying "Score" (whole number) and "Name" (bytes).
// Each mode's list is kept by descending score; equal scores stay in file
// order. Nothing is sent or received over a network: the rivals ship with
// the game and the local players are ranked among them.
//
// A missing file, malformed XML, a missing mode, a record without a
// whole-number "Score" or a mode with fewer than six records throw
// GluckBadResource naming the file (and the element with its line).
// Main thread only.

#include "meta/level_profile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell {
class ProfileManager;
}

namespace kesto {
class FilesystemString;
}

namespace tarbell {

struct LeaderboardRecord {
    std::string name;
    std::int32_t score = 0;

    bool operator==(const LeaderboardRecord&) const = default;
};

class LeaderboardTable {
public:
    static constexpr std::string_view kFile = "data/leaderboards/leaderboards.xml";
    static constexpr int kRows = 6;

    static const LeaderboardTable& Instance();
    // Replaces the process-wide table (tests); null loads the file again.
    static void Install(std::unique_ptr<LeaderboardTable> table);

    static LeaderboardTable Load(const kesto::FilesystemString& name);
    static LeaderboardTable Parse(std::string_view xml, std::string_view resourceName = kFile);

    const std::vector<LeaderboardRecord>& Records(GameMode mode) const;

private:
    std::array<std::vector<LeaderboardRecord>, 2> modes_;
};

// The six rows of a mode: the first six rivals with the players (name and
// mode total, in list order) placed among them. A player goes before the
// first entry that scores strictly less, so a tie goes after the rival or
// the earlier player; a player beating no entry is not shown.
std::vector<LeaderboardRecord> Rank(const std::vector<LeaderboardRecord>& rivals,
                                    const std::vector<LeaderboardRecord>& players);
// The same for the local profiles, with each profile's total of its best
// scores in that mode. The current profile stays as it is.
std::vector<LeaderboardRecord> Rank(const LeaderboardTable& table, const ProfileManager& profiles,
                                    GameMode mode);

} // namespace tarbell
