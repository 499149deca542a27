/*
 * Loads rival scores for the two game modes from an XML table and merges the local players into a
 * ranked list of fixed length. The table is read into a slot on the first Instance() call or set
 * by Install, and Parse builds one from text. Each mode's records are kept in descending score
 * order as they are read. Loading fails with GluckBadResource when a mode is missing, a score is
 * not a whole number, or a mode has fewer than kRows records.
 */
#include "store/leaderboard_table.h"

#include "kesto/gluck.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/document.h"
#include "meta/profile_manager.h"

namespace tarbell {

namespace {

constexpr const char* kLoadPlace = "LeaderboardTable::Load";
// Index 0 is the standard mode and index 1 is Zen, matching Records().
constexpr const char* kModeTags[2] = {"StandardMode", "ZenMode"};

std::unique_ptr<LeaderboardTable>& Slot() {
    static std::unique_ptr<LeaderboardTable> table;
    return table;
}

std::string Where(const kesto::xml::parser::Node& element) {
    return "<" + element.GetName() + "> on line " + std::to_string(element.GetLine());
}

// Before the first entry scoring strictly less, so ties keep their order.
void Insert(std::vector<LeaderboardRecord>& list, LeaderboardRecord record) {
    auto at = list.begin();
    // Skipping every entry with an equal or higher score puts a new record after its ties: for
    // scores 9, 7, 7, a new 7 goes last among the sevens.
    while (at != list.end() && at->score >= record.score)
        ++at;
    list.insert(at, std::move(record));
}

std::vector<LeaderboardRecord> ReadMode(const kesto::xml::parser::Node& mode,
                                        std::string_view resource) {
    std::vector<LeaderboardRecord> list;
    for (const kesto::xml::parser::Node& element : mode.GetChildren("Record")) {
        LeaderboardRecord record;
        record.name = element.GetAttribute("Name");
        const std::string score = element.GetAttribute("Score");
        int value = 0;
        // An empty Score and an unparsable one get separate messages, and both name the element
        // and its line.
        if (score.empty() || !kesto::xml::convert(score, value))
            throw kesto::GluckBadResource(
                kLoadPlace,
                Where(element) + (score.empty()
                                      ? ": has no Score"
                                      : ": Score \"" + score + "\" is not a whole number"),
                std::string(resource));
        record.score = value;
        Insert(list, std::move(record));
    }
    // Rank relies on this: at least kRows rivals fill the ranked list before any players are
    // merged in.
    if (int(list.size()) < LeaderboardTable::kRows)
        throw kesto::GluckBadResource(kLoadPlace,
                                      Where(mode) + " needs at least " +
                                          std::to_string(LeaderboardTable::kRows) +
                                          " <Record> rivals, found " + std::to_string(list.size()),
                                      std::string(resource));
    return list;
}

void ReadTable(const kesto::xml::parser::Document& document, std::string_view resource,
               std::array<std::vector<LeaderboardRecord>, 2>& modes) {
    const kesto::xml::parser::Node root = document.GetRoot();
    for (int m = 0; m < 2; ++m) {
        const kesto::xml::parser::Node mode = root.GetChild(kModeTags[m]);
        // Both modes are required, and the first missing one stops the load.
        if (!mode)
            throw kesto::GluckBadResource(
                kLoadPlace, "<" + root.GetName() + "> has no <" + std::string(kModeTags[m]) + ">",
                std::string(resource));
        modes[std::size_t(m)] = ReadMode(mode, resource);
    }
}

} // namespace

const LeaderboardTable& LeaderboardTable::Instance() {
    std::unique_ptr<LeaderboardTable>& slot = Slot();
    // The file is read only while the slot is empty. When loading throws, the slot stays empty, so
    // the next call tries again.
    if (!slot)
        slot = std::make_unique<LeaderboardTable>(Load(kesto::FilesystemString(kFile)));
    return *slot;
}

void LeaderboardTable::Install(std::unique_ptr<LeaderboardTable> table) {
    // A null table empties the slot, and the next Instance() then loads the file again.
    Slot() = std::move(table);
}

LeaderboardTable LeaderboardTable::Load(const kesto::FilesystemString& name) {
    std::unique_ptr<kesto::xml::parser::Document> document =
        kesto::xml::parser::Document::load(name, kLoadPlace);
    LeaderboardTable table;
    ReadTable(*document, name.str(), table.modes_);
    return table;
}

LeaderboardTable LeaderboardTable::Parse(std::string_view xml, std::string_view resourceName) {
    kesto::xml::parser::Document document(xml.data(), xml.size());
    // Malformed text fails as a bad resource named by resourceName.
    if (!document.valid())
        throw kesto::GluckBadResource(kLoadPlace, "malformed XML: " + document.error(),
                                      std::string(resourceName));
    LeaderboardTable table;
    ReadTable(document, resourceName, table.modes_);
    return table;
}

const std::vector<LeaderboardRecord>& LeaderboardTable::Records(GameMode mode) const {
    // Any mode other than Zen reads the standard list.
    return modes_[mode == GameMode::Zen ? 1 : 0];
}

std::vector<LeaderboardRecord> Rank(const std::vector<LeaderboardRecord>& rivals,
                                    const std::vector<LeaderboardRecord>& players) {
    // Only the best kRows rivals take part.
    std::vector<LeaderboardRecord> rows(
        rivals.begin(),
        rivals.begin() + std::min<std::ptrdiff_t>(rivals.size(), LeaderboardTable::kRows));
    for (const LeaderboardRecord& player : players) {
        auto at = rows.begin();
        // A player goes before the first row scoring strictly less, so it ranks below rivals with
        // an equal score. A player scoring lower than every row is dropped.
        while (at != rows.end() && at->score >= player.score)
            ++at;
        if (at != rows.end())
            rows.insert(at, player);
    }
    // Once the rows start full, each inserted player pushes the lowest row past kRows, and the
    // list is cut back to that length.
    if (rows.size() > std::size_t(LeaderboardTable::kRows))
        rows.resize(std::size_t(LeaderboardTable::kRows));
    return rows;
}

std::vector<LeaderboardRecord> Rank(const LeaderboardTable& table, const ProfileManager& profiles,
                                    GameMode mode) {
    std::vector<LeaderboardRecord> players;
    for (int i = 0; i < profiles.Count(); ++i) {
        const PlayerProfile& profile = profiles.At(i);
        // A player's score in a mode is the mode total of that player's level catalogue.
        players.push_back({profile.name, profile.Levels().ModeTotal(mode)});
    }
    return Rank(table.Records(mode), players);
}

} // namespace tarbell
