/*
 * Plays a level without a window for a fixed number of equal steps and writes JSON lines: one per
 * planned click, then one final summary. The constructor sorts the clicks by time and builds the
 * level on recording services, using the session's own seeded random generator and animation
 * player. Run delivers every click that is due before each step and the rest after the last step,
 * then writes the summary with a state hash. ParsePlannedClick turns "T:X,Y" text into a click,
 * and the local helpers format JSON values and compute a 64-bit FNV-1a hash.
 */
#include "level/play_session.h"

#include "level/shape.h"

#include "physics/world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// JSON has no NaN or infinity, so those become null. Nine significant digits are enough to print a
// float exactly, e.g. 0.1f prints as 0.100000001.
std::string Number(double value) {
    if (!std::isfinite(value))
        return "null";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

std::string Quoted(std::string_view text) {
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

const char* Bool(bool value) { return value ? "true" : "false"; }

// FNV-1a: each byte is xored in before the multiply.
class Fnv {
public:
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= bytes[i];
            hash_ *= 1099511628211ull;
        }
    }
    // Hashes the value's bytes, so floats count by their exact bits; 0.0 and -0.0 hash
    // differently.
    template <class T> void Add(T value) { Add(&value, sizeof value); }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

} // namespace

// Example: "1.5:10,-20" gives time 1.5 at (10, -20). Each part must be consumed whole by strtod
// and be finite, so "1:2,3,4" and "1:2,x" fail. A negative time is refused, while negative
// positions are allowed.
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

// Shapes are hashed in list order and links in creation order, so reordering alone changes the
// hash. Position and velocity count only for shapes with a body.
std::uint64_t LevelStateHash(const Level& level) {
    Fnv h;
    for (const auto& shape : level.Shapes()) {
        h.Add(shape->Serial());
        h.Add(shape->Kind());
        h.Add(shape->Colour());
        h.Add(shape->GroupSize());
        h.Add(shape->IsDead());
        h.Add(shape->OutsideTime());
        if (const b2Body* body = shape->get_body()) {
            b2Vec2 p = body->GetPosition();
            b2Vec2 v = body->GetLinearVelocity();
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
                         std::unique_ptr<physics::World> world)
    : options_(options), random_(options.seed) {
    // A stable sort keeps clicks with equal times in the order given.
    std::stable_sort(options_.clicks.begin(), options_.clicks.end(),
                     [](const PlannedClick& a, const PlannedClick& b) { return a.time < b.time; });
    LevelSetup setup;
    setup.metrics = metrics;
    setup.services = services_.Services(PictureMode::Optional);
    // The level draws from the session's seeded generator, so the seed fixes every random choice.
    setup.services.random = &random_;
    setup.services.animations = &animations_;
    setup.entry.fileName = resourceName;
    setup.world = std::move(world);
    level_ = CreateLevel(description, setup, resourceName);
    level_->Attach(root_);
}

// The level goes first, while the root, services and animations it was built on still exist.
PlaySession::~PlaySession() { level_.reset(); }

std::string PlaySession::ClickLine(double time, const ClickOutcome& outcome, bool enabled) const {
    std::string line = "{\"time\":" + Number(time) + ",\"x\":" + Number(outcome.position.x) +
                       ",\"y\":" + Number(outcome.position.y) + ",\"shape\":";
    // A negative kind means the click hit no shape, and it reads "shape":null. A negative colour
    // and an empty name also become null.
    if (outcome.kind < 0) {
        line += "null";
    } else {
        line += "{\"kind\":" + std::to_string(outcome.kind) + ",\"colour\":" +
                (outcome.colour >= 0 ? Quoted(ColourWord(outcome.colour)) : std::string("null")) +
                ",\"name\":" + (outcome.name.empty() ? std::string("null") : Quoted(outcome.name.str())) +
                "}";
    }
    // With input disabled, the outcome is a default one holding only the position, and the result
    // reads "inputDisabled".
    line += ",\"group\":" + std::to_string(outcome.groupSize) + ",\"result\":" +
            Quoted(enabled ? ClickResultName(outcome.result) : "inputDisabled") + "}";
    return line;
}

std::string PlaySession::FinalLine(double time) const {
    std::array<int, 7> kinds{};
    for (const auto& shape : level_->Shapes()) {
        int kind = shape->Kind();
        // Only kinds 0 to 6 are counted; any other kind is left out of the "shapes" object.
        if (kind >= 0 && kind < 7)
            ++kinds[static_cast<std::size_t>(kind)];
    }
    std::string line = "{\"time\":" + Number(time) + ",\"shapes\":{";
    for (std::size_t k = 0; k < kinds.size(); ++k)
        line += (k ? ",\"" : "\"") + std::to_string(k) + "\":" + std::to_string(kinds[k]);
    const LevelHud* hud = level_->Hud();
    char hash[24];
    // Zero-padded to 16 hex digits, so equal states always print equal text.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(LevelStateHash(*level_)));
    line += "},\"links\":" + std::to_string(level_->Links().LinkCount()) +
            ",\"clicks\":" + std::to_string(level_->Clicks().FinishedClicks()) +
            ",\"score\":" + std::to_string(level_->Score().Get()) +
            ",\"mana\":" + Number(level_->Mana().Get()) +
            ",\"monstersCollected\":" + std::to_string(hud ? hud->CollectedMonsters() : 0) +
            ",\"ended\":" + Bool(level_->IsEnded()) + ",\"won\":" + Bool(level_->IsWon()) +
            ",\"lost\":" + Bool(level_->IsLost()) + ",\"hash\":\"" + hash + "\"}";
    return line;
}

void PlaySession::Run(const std::function<void(const std::string&)>& out) {
    const double dt = options_.dt;
    // Rounded to whole steps, never negative. For example, 10 seconds at 1/60 gives 600 steps.
    const long frames = std::max(0L, std::lround(options_.seconds / dt));
    std::size_t next = 0;
    auto deliver = [&](double now) {
        // The 1e-9 margin keeps a click from slipping a frame late when k x dt rounds just below
        // its time.
        while (next < options_.clicks.size() && options_.clicks[next].time <= now + 1e-9) {
            const PlannedClick& click = options_.clicks[next++];
            // The pointer is moved first, so the left-button release that follows lands at the
            // click's field position.
            services_.host.PointAt({click.x, click.y}, level_->EffectiveOffsetX());
            bool enabled = level_->IsInputEnabled();
            ClickOutcome outcome;
            if (enabled) {
                kesto::input::InputEvent event;
                event.device = "Mouse";
                event.kind = kesto::input::kReleased;
                event.control = "Left Button";
                level_->OnInput(event);
                outcome = level_->LastClick();
            } else {
                outcome.position = {click.x, click.y};
            }
            out(ClickLine(now, outcome, enabled));
        }
    };
    for (long k = 0; k < frames; ++k) {
        deliver(static_cast<double>(k) * dt);
        level_->Update(static_cast<float>(dt));
    }
    const double end = static_cast<double>(frames) * dt;
    // Clicks up to the end time are still delivered after the last step; later clicks are neither
    // played nor reported.
    deliver(end);
    out(FinalLine(end));
}
