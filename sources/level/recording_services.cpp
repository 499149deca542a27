/*
 * Records each call made on the level's HUD, tutorial, sound, achievement and host services as one
 * text line in a shared RecordingLog, so that a run can be checked afterwards by counting lines
 * with a given prefix. Every recorder writes to the same log, and some also keep the last value
 * they were given in a field. The host builds the HUD and tutorial recorders, keeps raw pointers
 * to them while handing ownership to the caller, and turns field positions into pointer axes.
 */
#include "level/recording_services.h"

#include "level/click_statistics.h"

#include <cstdio>

namespace {

// Int arguments are converted to double, so every number prints with %g: at most six significant
// digits, and 1234567 prints as "1.23457e+06". Output longer than 127 characters is cut off by
// snprintf.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

} // namespace

// A line counts when it begins with prefix. For example, "hud" matches every HUD line, and an
// empty prefix matches every line.
std::size_t RecordingLog::Count(std::string_view prefix) const {
    std::size_t n = 0;
    for (const std::string& line : lines)
        if (std::string_view(line).starts_with(prefix))
            ++n;
    return n;
}

void RecordingHud::SetScore(int value) {
    score = value;
    log_.Add("hud score " + std::to_string(value));
}

void RecordingHud::SetMana(float value) {
    mana = value;
    log_.Add(Format("hud mana %g", value));
}

void RecordingHud::ShowAddedScore(kesto::Vector2f centroid, int points) {
    log_.Add(Format("hud added %g at %g %g", points, centroid.x, centroid.y));
}

void RecordingHud::ShowCombo(kesto::Vector2f position, int combo) {
    log_.Add(Format("hud combo %g at %g %g", combo, position.x, position.y));
}

void RecordingHud::ClearLog() { log_.Add("hud clear log"); }

void RecordingTutorial::Advance() {
    ++advances;
    log_.Add("tutorial advance");
}

void RecordingTutorial::Finish() {
    running = false;
    log_.Add("tutorial finish");
}

void RecordingSounds::PlayCue(std::string_view name) { log_.Add("cue " + std::string(name)); }

void RecordingAchievements::OnLevelStarted(Level&) { log_.Add("achievements started"); }

void RecordingAchievements::OnClickFinished(Level&, const ClickStatistics& stats) {
    // The number logged is one more than FinishedClicks(): after two finished clicks the line
    // reads "achievements click 3".
    log_.Add("achievements click " + std::to_string(stats.FinishedClicks() + 1));
}

void RecordingAchievements::OnLevelEnded(Level&, bool won) {
    log_.Add(won ? "achievements ended won" : "achievements ended lost");
}

void RecordingAchievements::OnLargeUnderwaterRemoval(Level&, int size) {
    log_.Add("achievements underwater removal " + std::to_string(size));
}

// The host keeps only a raw pointer to the HUD. That pointer is valid only for as long as the
// caller keeps the returned object.
std::unique_ptr<LevelHud> RecordingHost::CreateHud(kesto::lib3d::node::Node&, const LevelParameters&) {
    auto made = std::make_unique<RecordingHud>(log_);
    hud = made.get();
    log_.Add("host hud");
    return made;
}

std::unique_ptr<LevelTutorial> RecordingHost::CreateTutorial(const std::string& file) {
    // The request is logged even when no tutorial is made, so a count of "host tutorial" lines
    // includes refused requests.
    log_.Add("host tutorial " + file);
    if (!withTutorial)
        return nullptr;
    auto made = std::make_unique<RecordingTutorial>(log_, file);
    tutorial = made.get();
    return made;
}

std::unique_ptr<LevelScenery> RecordingHost::CreateScenery(const LevelDecorations&, Water&) {
    return nullptr;
}

void RecordingHost::OnLevelEndReport(Level&, int score, bool won) {
    ++endReports;
    log_.Add(std::string("host end ") + (won ? "won " : "lost ") + std::to_string(score));
}

// Maps a field point to axes in -1..1. With renderSize 800x600 and offset 0, the point (400, 300)
// gives (0, 0) and (0, 0) gives (-1, 1), so the y axis is flipped.
void RecordingHost::PointAt(kesto::Vector2f field, float effectiveOffsetX) {
    axes = {(field.x + effectiveOffsetX) / (renderSize.x * 0.5f) - 1.0f,
            1.0f - field.y / (renderSize.y * 0.5f)};
}
