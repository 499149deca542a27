/*
 * Reads the level catalogue from XML, from a file or from a string, turning every child of the
 * root element into a LevelProfile, and answers lookups by number and game mode. Bad attributes
 * are logged with their line and replaced by defaults rather than rejected. A finished level goes
 * through RecordLevelEnd, which keeps the best score and, for Standard levels, opens the next
 * locked one. The profiles live in one vector, and the pointers and references handed out point
 * into it.
 */
#include "meta/level_manager.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/document.h"

#include <cassert>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace tarbell {

namespace {

constexpr const char* kLoadPlace = "LevelManager::Load";
constexpr const char* kLookupPlace = "LevelManager::GetLevelProfile";

// Tag names are compared whole and case-sensitively: "zen" or "ZenLevel"
// make Standard levels.
constexpr std::string_view kZenTag = "Zen";

void Warn(std::string_view resource, const kesto::xml::parser::Node& element,
          std::string_view problem) {
    kesto::logs::log_if_exists(std::string(resource) + ": line " +
                               std::to_string(element.GetLine()) + ": <" + element.GetName() +
                               "> " + std::string(problem) + "\n");
}

LevelProfile ReadLevel(const kesto::xml::parser::Node& element, std::string_view resource) {
    LevelProfile level;
    const std::string number = element.GetAttribute("Number");
    // A missing or non-numeric Number makes the level 0 and logs why; the element is still kept.
    if (!kesto::xml::convert(number, level.number)) {
        level.number = 0;
        Warn(resource, element,
             number.empty() ? "has no Number; it counts as level 0"
                            : "Number \"" + number + "\" is not a whole number; it counts as level 0");
    }
    level.fileName = element.GetAttribute("FileName");
    // An empty file name is only logged; the profile is kept with it.
    if (level.fileName.empty())
        Warn(resource, element, "has no FileName");
    // Any tag other than exactly Zen gives a Standard level.
    level.mode = element.GetName() == kZenTag ? GameMode::Zen : GameMode::Standard;
    level.type = element.GetAttribute("Type");
    const std::string free = element.GetAttribute("Free");
    // An absent Free leaves the profile's default; only a present word that does not convert is
    // forced to false.
    if (!free.empty() && !kesto::xml::convert(free, level.free)) {
        level.free = false;
        Warn(resource, element, "Free \"" + free + "\" is not a boolean word; it counts as false");
    }
    level.bestScore = 0;
    // Lock state comes only from number and mode here, and every best score starts at 0.
    level.locked = !LevelManager::InitiallyUnlocked(level.number, level.mode);
    return level;
}

std::vector<LevelProfile> ReadCatalogue(const kesto::xml::parser::Document& document,
                                        std::string_view resource) {
    std::vector<LevelProfile> levels;
    // Every child is read, whatever its tag, in document order; duplicates are kept, and lookups
    // return the first.
    for (const kesto::xml::parser::Node& element : document.GetRoot().GetChildren())
        levels.push_back(ReadLevel(element, resource));
    return levels;
}

[[noreturn]] void ThrowNotFound(int number, GameMode mode) {
    throw kesto::Gluck(kLookupPlace, "Unable to find level with number=" + std::to_string(number) +
                                         " and mode=" + std::string(GameModeName(mode)));
}

} // namespace

LevelManager::LevelManager(std::vector<LevelProfile> levels) : levels_(std::move(levels)) {}

LevelManager LevelManager::Load() { return Load(kesto::FilesystemString(kCatalogueFile)); }

LevelManager LevelManager::Load(const kesto::FilesystemString& name) {
    std::unique_ptr<kesto::xml::parser::Document> document =
        kesto::xml::parser::Document::load(name, kLoadPlace);
    return LevelManager(ReadCatalogue(*document, name.str()));
}

LevelManager LevelManager::Parse(std::string_view xml, std::string_view resourceName) {
    kesto::xml::parser::Document document(xml.data(), xml.size());
    // Malformed text throws with the parser's message and the given resource name; valid text is
    // read like a loaded file.
    if (!document.valid())
        throw kesto::GluckBadResource(kLoadPlace, "malformed XML: " + document.error(),
                                      std::string(resourceName));
    return LevelManager(ReadCatalogue(document, resourceName));
}

bool LevelManager::InitiallyUnlocked(int number, GameMode mode) {
    // Zen levels are never locked; Standard levels up to kInitiallyOpenStandardLevels, including 0
    // and negative numbers, start open.
    return mode == GameMode::Zen || number <= kInitiallyOpenStandardLevels;
}

// Pointers into levels_, in catalogue order.
std::vector<LevelProfile*> LevelManager::LevelsOf(GameMode mode) {
    std::vector<LevelProfile*> result;
    for (LevelProfile& level : levels_)
        if (level.mode == mode)
            result.push_back(&level);
    return result;
}

std::vector<const LevelProfile*> LevelManager::LevelsOf(GameMode mode) const {
    std::vector<const LevelProfile*> result;
    for (const LevelProfile& level : levels_)
        if (level.mode == mode)
            result.push_back(&level);
    return result;
}

// Numbers are searched as long long so that "one past" the largest int
// simply finds nothing.
const LevelProfile* LevelManager::Find(long long number, GameMode mode) const {
    for (const LevelProfile& level : levels_)
        if (level.number == number && level.mode == mode)
            return &level;
    return nullptr;
}

LevelProfile* LevelManager::Find(long long number, GameMode mode) {
    return const_cast<LevelProfile*>(std::as_const(*this).Find(number, mode));
}

bool LevelManager::Owns(const LevelProfile& record) const {
    // std::less gives a total order over pointers, so the range test is defined even for a record
    // from another vector.
    std::less<const LevelProfile*> before;
    const LevelProfile* p = &record;
    return !levels_.empty() && !before(p, levels_.data()) &&
           before(p, levels_.data() + levels_.size());
}

LevelProfile& LevelManager::GetLevelProfile(int number, GameMode mode) {
    return const_cast<LevelProfile&>(std::as_const(*this).GetLevelProfile(number, mode));
}

const LevelProfile& LevelManager::GetLevelProfile(int number, GameMode mode) const {
    if (const LevelProfile* level = Find(number, mode))
        return *level;
    // Throws kesto::Gluck naming the number and mode when no level matches.
    ThrowNotFound(number, mode);
}

LevelProfile& LevelManager::GetLevelProfile(int number) {
    return GetLevelProfile(number, GameMode::Standard);
}

const LevelProfile& LevelManager::GetLevelProfile(int number) const {
    return GetLevelProfile(number, GameMode::Standard);
}

bool LevelManager::Exists(int number, GameMode mode) const { return Find(number, mode) != nullptr; }

const LevelProfile* LevelManager::NextLevel(const LevelProfile& record) const {
    if (record.mode != GameMode::Standard)
        return nullptr;
    // Widened so that INT_MAX plus one finds nothing instead of overflowing; Zen levels have no
    // next level.
    return Find(static_cast<long long>(record.number) + 1, GameMode::Standard);
}

LevelProfile* LevelManager::NextLevel(const LevelProfile& record) {
    return const_cast<LevelProfile*>(std::as_const(*this).NextLevel(record));
}

void LevelManager::RecordResult(LevelProfile& record, int score) {
    assert(Owns(record) && "the record belongs to another catalogue");
    // The walk runs while the record has no best score above zero, whatever the new score is.
    if (record.bestScore <= 0 && record.mode == GameMode::Standard) {
        // Open the first locked level after this one; levels opened earlier
        // (the first three, or by the cheat) are passed over.
        for (long long n = static_cast<long long>(record.number) + 1;; ++n) {
            LevelProfile* next = Find(n, record.mode);
            if (next == nullptr)
                break;
            if (next->locked) {
                next->locked = false;
                break;
            }
        }
    }
    // The best score is only raised, never lowered.
    if (score > record.bestScore)
        record.bestScore = score;
}

bool LevelManager::RecordLevelEnd(LevelProfile& record, int score, bool won) {
    // A lost Standard level records nothing and returns false; Zen levels are recorded won or
    // lost.
    if (!won && record.mode == GameMode::Standard)
        return false;
    RecordResult(record, score);
    return true;
}

bool LevelManager::AllStandardLevelsCompleted() const {
    // True also when the catalogue holds no Standard level.
    for (const LevelProfile& level : levels_)
        if (level.mode == GameMode::Standard && !level.Completed())
            return false;
    return true;
}

int LevelManager::ModeTotal(GameMode mode) const {
    // Summed in long long and clamped to the int range, so many large best scores cannot overflow.
    long long total = 0;
    for (const LevelProfile& level : levels_)
        if (level.mode == mode)
            total += level.bestScore;
    if (total > INT_MAX)
        return INT_MAX;
    if (total < INT_MIN)
        return INT_MIN;
    return static_cast<int>(total);
}

} // namespace tarbell
