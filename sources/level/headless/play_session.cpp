/*
 * Builds a level on recording services and drives it headless in equal steps, writing what happens
 * as one JSON object per line. The constructor sorts the planned clicks by time, looks the level
 * up in the catalogue by its file stem and creates the level. Run steps the frames; before each
 * update it delivers the planned clicks that are due, then the strategy's periodic clicks, each
 * through Click. Click snapshots the counters and reports the click at once if it filed a record,
 * or keeps the snapshot in pending_ for a lightning wave, which Run reports later as a finished
 * line. The final line sums up the level and ends with LevelStateHash.
 */
#include "level/headless/play_session.h"

#include "level/link_graph.h"
#include "level/shape.h"

#include "kesto/enum_table.h"
#include "physics/world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace tarbell {

namespace {

// JSON has no NaN or infinity, so non-finite values are written as null; "%.9g" gives nine
// significant digits, enough to write any float so that it reads back to the same value.
std::string Number(double value) {
    if (!std::isfinite(value))
        return "null";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

const char* Bool(bool value) { return value ? "true" : "false"; }

// 64-bit FNV-1a: each byte is xored into the hash, which is then multiplied by the FNV prime,
// starting from the FNV offset basis.
class Fnv {
public:
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= bytes[i];
            hash_ *= 1099511628211ull;
        }
    }
    // Hashes the value's raw bytes, so floats enter by bit pattern: 0.0 and -0.0 give different
    // hashes.
    template <class T> void Add(T value) { Add(&value, sizeof value); }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

} // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

namespace {

// "none" names no player: the command line cannot ask for it.
constexpr kesto::EnumWord<PlayStrategy> kStrategyWords[]{
    {"largest", PlayStrategy::Largest},
    {"smallest", PlayStrategy::Smallest},
    {"monsters", PlayStrategy::Monsters},
};
constexpr kesto::EnumTable<PlayStrategy> kStrategies{"strategy", kStrategyWords};

} // namespace

std::optional<PlayStrategy> PlayStrategyFromName(std::string_view name) { return kStrategies.find(name); }

// An empty word from the table, as for None, which the table does not list, is written as "none".
std::string_view PlayStrategyName(PlayStrategy strategy) {
    std::string_view name = kStrategies.write(strategy);
    return name.empty() ? "none" : name;
}

// The comma is searched for only after the colon, so "2.5:100,-3" gives t 2.5, x 100, y -3. Each
// part must be non-empty and read whole by strtod and be finite, so "1:2,3,4" fails because its y
// part "3,4" is not read to its end; a negative time fails too.
std::optional<PlannedClick> ParsePlannedClick(std::string_view text) {
    std::string s(text);
    std::size_t colon = s.find(':');
    std::size_t comma = s.find(',', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || comma == std::string::npos)
        return std::nullopt;
    auto number = [](const std::string& part, double& out) {
        if (part.empty())
            return false;
        char* end = nullptr;
        out = std::strtod(part.c_str(), &end);
        return end == part.c_str() + part.size() && std::isfinite(out);
    };
    double t = 0, x = 0, y = 0;
    if (!number(s.substr(0, colon), t) || !number(s.substr(colon + 1, comma - colon - 1), x) ||
        !number(s.substr(comma + 1), y) || t < 0)
        return std::nullopt;
    return PlannedClick{t, static_cast<float>(x), static_cast<float>(y)};
}

// Shapes and links are hashed in the level's order, so the same state in another order gives
// another hash; position and velocity count only for shapes with a body, and the generator's state
// makes a run that drew different random numbers hash differently.
std::uint64_t LevelStateHash(const Level& level) {
    Fnv h;
    for (const auto& shape : level.Shapes()) {
        h.Add(shape->Serial());
        h.Add(shape->Kind());
        h.Add(shape->Colour());
        h.Add(shape->GroupSize());
        h.Add(shape->IsDead());
        h.Add(shape->OutsideTime());
        if (shape->has_body()) {
            kesto::Vector2f p = shape->get_position_meters();
            kesto::Vector2f v = shape->get_linear_velocity_meters();
            h.Add(p.x);
            h.Add(p.y);
            h.Add(v.x);
            h.Add(v.y);
        }
    }
    for (const auto& link : level.Links().Links()) {
        h.Add(link->first->Serial());
        h.Add(link->second->Serial());
    }
    h.Add(level.IsEnded());
    h.Add(level.IsLost());
    h.Add(level.Score().Get());
    h.Add(level.Mana().Get());
    h.Add(level.Random().State());
    return h.Value();
}

PlaySession::PlaySession(const LevelDescription& description, const std::string& resourceName,
                         const FieldMetrics& metrics, const PlayOptions& options,
                         std::unique_ptr<physics::World> world, std::optional<LevelManager> catalogue)
    : options_(options), catalogue_(std::move(catalogue)), random_(options.seed) {
    // stable_sort keeps clicks with equal times in the order they were given.
    std::stable_sort(options_.clicks.begin(), options_.clicks.end(),
                     [](const PlannedClick& a, const PlannedClick& b) { return a.time < b.time; });
    LevelSetup setup;
    setup.metrics = metrics;
    setup.services = services_.Services(PictureMode::Optional);
    setup.services.random = &random_;
    setup.services.animations = &animations_;
    if (options_.achievements)
        setup.services.achievements = options_.achievements;
    setup.entry.fileName = resourceName;
    if (catalogue_) {
        // "data/levels/level01.xml" is listed as "level01".
        std::string stem = resourceName.substr(resourceName.find_last_of("/\\") + 1);
        if (stem.size() > 4 && stem.ends_with(".xml"))
            stem.resize(stem.size() - 4);
        for (const LevelProfile& record : catalogue_->Levels())
            if (record.mode == options_.mode && record.fileName == stem) {
                // The pointer refers into catalogue_, the session's own member, so it stays valid
                // for the session's life.
                catalogueEntry_ = &record;
                break;
            }
    }
    if (catalogueEntry_) {
        // The catalogue's file name (the stem) replaces the resource name given above.
        setup.entry.fileName = catalogueEntry_->fileName;
        setup.entry.number = catalogueEntry_->number;
        setup.entry.mode = catalogueEntry_->mode;
        setup.entry.type = catalogueEntry_->type;
        setup.services.catalogue = &*catalogue_;
    }
    setup.world = std::move(world);
    level_ = CreateLevel(description, setup, resourceName);
    level_->Attach(root_);
}

// The level is destroyed while the services, generator, animations and root node it was built with
// still exist.
PlaySession::~PlaySession() { level_.reset(); }

namespace {

// Mana goes through Number, so a non-finite value is written as null.
std::string ReportObject(const ClickReport& r) {
    return "{\"points\":" + std::to_string(r.points) + ",\"combo\":" + std::to_string(r.combo) +
           ",\"mana\":" + Number(r.mana) + ",\"monstersCreated\":" + std::to_string(r.monstersCreated) +
           ",\"monstersRemoved\":" + std::to_string(r.monstersRemoved) +
           ",\"monstersCollected\":" + std::to_string(r.monstersCollected) +
           ",\"bottles\":" + std::to_string(r.bottles) + ",\"lightnings\":" + std::to_string(r.lightnings) +
           ",\"fish\":" + std::to_string(r.fish) + "}";
}

} // namespace

// The counters before a click, so Report can give the click's share of them as differences.
PlaySession::Before PlaySession::Snapshot() const {
    return Before{level_->Score().Get(), level_->Clicks().FinishedClicks(), level_->CollectedMonsters(),
                  level_->FishSpawned()};
}

// Points, collected monsters and fish are differences from the snapshot; mana is the current
// value. The other fields come from the front of the history, taken as the record just filed; with
// an empty history they keep their defaults.
ClickReport PlaySession::Report(const Before& before) const {
    const ClickStatistics& stats = level_->Clicks();
    ClickReport r;
    r.points = level_->Score().Get() - before.score;
    r.mana = level_->Mana().Get();
    r.monstersCollected = level_->CollectedMonsters() - before.collected;
    r.fish = level_->FishSpawned() - before.fish;
    if (stats.history.empty())
        return r;
    const ClickRecord& filed = stats.history.front();
    r.monstersCreated = filed.monstersCreated;
    r.monstersRemoved = filed.monstersRemoved;
    r.bottles = filed.powerUps;
    r.lightnings = filed.lightnings;
    // The combo sums monstersRemoved over the records from the front until one removed nothing:
    // records removing 3, 2, then 0 give 5. A filed click that removed nothing keeps the default
    // combo of 1.
    if (filed.monstersRemoved > 0) {
        r.combo = 0;
        for (const ClickRecord& record : stats.history) {
            if (record.monstersRemoved <= 0)
                break;
            r.combo += record.monstersRemoved;
        }
    }
    return r;
}

std::string PlaySession::FinishedLine(double time, const ClickReport& report) const {
    return "{\"time\":" + Number(time) + ",\"finished\":" + ReportObject(report) + "}";
}

std::string PlaySession::ClickLine(double time, const ClickOutcome& outcome, bool enabled,
                                   const ClickReport* report) const {
    std::string line = "{\"time\":" + Number(time) + ",\"x\":" + Number(outcome.position.x) +
                       ",\"y\":" + Number(outcome.position.y) + ",\"shape\":";
    // A negative kind means no shape was hit: shape is null; a negative colour or an empty name is
    // also written as null.
    if (outcome.kind < 0) {
        line += "null";
    } else {
        line += "{\"kind\":" + std::to_string(outcome.kind) + ",\"colour\":" +
                (outcome.colour >= 0 ? JsonString(ColourWord(outcome.colour)) : std::string("null")) +
                ",\"name\":" + (outcome.name.empty() ? std::string("null") : JsonString(outcome.name.str())) +
                "}";
    }
    line += ",\"group\":" + std::to_string(outcome.groupSize) + ",\"result\":" +
            JsonString(enabled ? ClickResultName(outcome.result) : "inputDisabled");
    if (report)
        line += ",\"click\":" + ReportObject(*report);
    return line + "}";
}

std::string PlaySession::FinalLine(double time) const {
    // Every shape in the list is counted, dead ones too; kinds outside 0 to 6 are left out, and
    // all seven keys are always written, zero or not.
    std::array<int, 7> kinds{};
    for (const auto& shape : level_->Shapes()) {
        int kind = shape->Kind();
        if (kind >= 0 && kind < 7)
            ++kinds[static_cast<std::size_t>(kind)];
    }
    std::string line = "{\"time\":" + Number(time) + ",\"shapes\":{";
    for (std::size_t k = 0; k < kinds.size(); ++k)
        line += (k ? ",\"" : "\"") + std::to_string(k) + "\":" + std::to_string(kinds[k]);
    const LevelHud* hud = level_->Hud();
    char hash[24];
    // Sixteen hex digits, zero-padded, so every hash has the same width.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(LevelStateHash(*level_)));
    line += "},\"links\":" + std::to_string(level_->Links().LinkCount()) +
            ",\"clicks\":" + std::to_string(level_->Clicks().FinishedClicks()) +
            ",\"score\":" + std::to_string(level_->Score().Get()) +
            ",\"mana\":" + Number(level_->Mana().Get()) +
            ",\"monstersCollected\":" + std::to_string(hud ? hud->CollectedMonsters() : 0) +
            ",\"ended\":" + Bool(level_->IsEnded()) + ",\"won\":" + Bool(level_->IsWon()) +
            ",\"lost\":" + Bool(level_->IsLost());
    const LevelEndResult& end = level_->EndResult();
    line += ",\"reason\":" + JsonString(LevelEndReasonName(end.reason)) +
            ",\"endReported\":" + Bool(end.reported) + ",\"endBonus\":" + std::to_string(end.endBonus) +
            ",\"bestCombo\":" + std::to_string(level_->Clicks().bestCombo) + ",\"catalogue\":";
    if (catalogueEntry_) {
        line += "{\"number\":" + std::to_string(catalogueEntry_->number) + ",\"mode\":" +
                JsonString(GameModeName(catalogueEntry_->mode)) + ",\"recorded\":" + Bool(end.recorded) +
                ",\"bestScore\":" + std::to_string(catalogueEntry_->bestScore) + ",\"unlocked\":[";
        for (std::size_t i = 0; i < end.unlocked.size(); ++i)
            line += (i ? "," : "") + std::to_string(end.unlocked[i]);
        // A nextLevel of 0 is written as null.
        line += "],\"next\":" + (end.nextLevel ? std::to_string(end.nextLevel) : std::string("null")) + "}";
    } else {
        line += "null";
    }
    return line + ",\"hash\":\"" + hash + "\"}";
}

// Shapes are walked in list order and each group is judged once, through its first live kind-0
// member; every member goes into seen, even for groups too small to click, so no group is walked
// twice.
Shape* PlaySession::ChooseTarget(PlayStrategy strategy) const {
    const int minGroup = level_->Parameters().minGroupSize;
    std::unordered_set<const Shape*> seen;
    Shape* best = nullptr;
    std::size_t bestSize = 0;
    bool bestHoldsMonster = false;
    for (const auto& shape : level_->Shapes()) {
        if (shape->IsDead() || !shape->IsKind(0) || seen.contains(shape.get()))
            continue;
        std::vector<Shape*> group = FindGroup(level_->Links(), *shape);
        for (const Shape* member : group)
            seen.insert(member);
        if (static_cast<int>(group.size()) < minGroup)
            continue;
        // Any member of kind 1 makes the group one that holds a monster.
        const bool holdsMonster =
            std::any_of(group.begin(), group.end(), [](const Shape* s) { return s->Kind() == 1; });
        // Wasting mana means leaving the monsters alone.
        if (strategy == PlayStrategy::Smallest && holdsMonster)
            continue;
        // Comparisons are strict, so ties keep the earlier group. For Monsters, groups of 5 (no
        // monster), 3 (monster) and 4 (monster) give 5, then 3 because it holds a monster where
        // the best does not, then 4 as larger among monster groups.
        bool better = false;
        if (strategy == PlayStrategy::Smallest)
            better = !best || group.size() < bestSize;
        else if (strategy == PlayStrategy::Monsters && holdsMonster != bestHoldsMonster)
            better = holdsMonster;
        else
            better = group.size() > bestSize;
        if (better) {
            best = shape.get();
            bestSize = group.size();
            bestHoldsMonster = holdsMonster;
        }
    }
    return best;
}

void PlaySession::Click(double now, kesto::Vector2f at, const std::function<void(const std::string&)>& out) {
    // Every click is recorded, also one made while input is disabled.
    clicksMade_.push_back({.time = now, .x = at.x, .y = at.y});
    const bool enabled = level_->IsInputEnabled();
    ClickOutcome outcome;
    const Before before = Snapshot();
    if (enabled) {
        level_->Click(at);
        outcome = level_->LastClick();
    } else {
        outcome.position = at;
    }
    std::optional<ClickReport> report;
    // A click that filed a record at once is reported now; a lightning wave files later, so its
    // snapshot waits in pending_ for Run.
    if (level_->Clicks().FinishedClicks() > before.filed)
        report = Report(before);
    else if (enabled && outcome.result == ClickResult::Lightning)
        pending_ = before; // filed when the wave ends
    out(ClickLine(now, outcome, enabled, report ? &*report : nullptr));
}

void PlaySession::Run(const std::function<void(const std::string&)>& out) {
    const double dt = options_.dt;
    // The frame count is rounded and never negative: 10 seconds at 1/60 give 600 frames.
    const long frames = std::max(0L, std::lround(options_.seconds / dt));
    std::size_t next = 0;
    long autoClicks = 0;
    auto deliver = [&](double now) {
        // The 1e-9 slack lets a click whose time is a rounded multiple of dt, such as 0.05 at dt
        // 1/60, be delivered on its own frame.
        while (next < options_.clicks.size() && options_.clicks[next].time <= now + 1e-9) {
            const PlannedClick& click = options_.clicks[next++];
            Click(now, {click.x, click.y}, out);
        }
        if (options_.strategy == PlayStrategy::None || options_.every <= 0)
            return;
        // The n-th strategy click is due at n times every, so the first comes after one period,
        // not at 0. Several periods passed in one frame (every below dt) all run at that frame's
        // time; a period with input disabled, or with no target, passes without a click.
        while (static_cast<double>(autoClicks + 1) * options_.every <= now + 1e-9) {
            ++autoClicks;
            if (!level_->IsInputEnabled())
                continue;
            if (Shape* target = ChooseTarget(options_.strategy))
                Click(now, target->Position(), out);
        }
    };
    long k = 0;
    for (; k < frames; ++k) {
        if (options_.stopAtEnd && level_->IsEnded())
            break;
        // Times are k times dt, not a running sum, so no rounding error builds up over the frames.
        const double now = static_cast<double>(k) * dt;
        deliver(now);
        level_->Update(static_cast<float>(dt));
        // A pending wave is reported at the end of the step it was filed in, hence now + dt.
        if (pending_ && level_->Clicks().FinishedClicks() > pending_->filed) {
            out(FinishedLine(now + dt, Report(*pending_)));
            pending_.reset();
        }
    }
    const double end = static_cast<double>(k) * dt;
    // Clicks due at the final time are still delivered, though no update follows them, unless the
    // run stopped because the level ended.
    if (!(options_.stopAtEnd && level_->IsEnded()))
        deliver(end);
    out(FinalLine(end));
}

} // namespace tarbell
