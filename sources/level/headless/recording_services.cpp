#include "level/headless/recording_services.h"

#include "level/click_statistics.h"
#include "level/level_end.h"
#include "level/shape.h"

#include "gameplay/level_parameters.h"

#include <cstdio>

namespace tarbell {

namespace {

// All arguments are passed as double, so ints are formatted with %g and use six significant
// digits: 1234567 prints as 1.23457e+06. Unused arguments are ignored, and output beyond 127
// characters is cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

} // namespace

// A plain prefix match: "hud mana" counts both "hud mana 3" and "hud mana danger on".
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

void RecordingHud::SetManaDanger(bool on) {
    danger = on;
    log_.Add(on ? "hud mana danger on" : "hud mana danger off");
}

void RecordingHud::ShowAddedScore(kesto::Vector2f centroid, int points) {
    log_.Add(Format("hud added %g at %g %g", points, centroid.x, centroid.y));
}

void RecordingHud::ShowCombo(kesto::Vector2f position, int combo) {
    log_.Add(Format("hud combo %g at %g %g", combo, position.x, position.y));
}

void RecordingHud::ShowBonus(kesto::Vector2f position, int points) {
    log_.Add(Format("hud bonus %g at %g %g", points, position.x, position.y));
}

void RecordingHud::ShowLabel(kesto::Vector2f position, std::string_view textKey) {
    log_.Add("hud label " + std::string(textKey) + Format(" at %g %g", position.x, position.y));
}

void RecordingHud::FlyBottle(kesto::Vector2f from) { log_.Add(Format("hud bottle from %g %g", from.x, from.y)); }

// The line is written when the step's action runs, not when the step is made; the action holds a
// reference to the log, which must outlive the step.
std::unique_ptr<game::BaseAnimation> RecordingHud::EndLabelStep(bool won) {
    RecordingLog& log = log_;
    return std::make_unique<ActionStep>(endLabelSeconds, [&log, won] {
        log.Add(won ? "hud end label won" : "hud end label lost");
    });
}

void RecordingHud::AnimateWallet(int from, int to) { log_.Add(Format("hud wallet %g to %g", from, to)); }

void RecordingHud::ClearLog() { log_.Add("hud clear log"); }

// The count is logged after the increment, so the first collection logs 1; the node is not used.
void RecordingHud::CollectMonster(int colour, kesto::lib3d::node::Node*) {
    colours.push_back(colour);
    ++collected;
    log_.Add("hud collect " + std::string(ColourWord(colour)) + " " + std::to_string(collected));
}

void RecordingTutorial::Advance() {
    ++advances;
    log_.Add("tutorial advance");
}

void RecordingTutorial::Finish() {
    running = false;
    log_.Add("tutorial finish");
}

void RecordingTutorial::Send(std::string_view event) { log_.Add("tutorial event " + std::string(event)); }

void RecordingSounds::PlayCue(std::string_view name) { log_.Add("cue " + std::string(name)); }

void RecordingSounds::PlayMusic(std::string_view name) {
    music = name;
    log_.Add("music " + music);
}

void RecordingAchievements::OnLevelStarted(Level&) { log_.Add("achievements started"); }

void RecordingAchievements::OnClickFinished(Level&, const ClickStatistics& stats) {
    // With no finished clicks in the statistics this logs "achievements click 1".
    log_.Add("achievements click " + std::to_string(stats.FinishedClicks() + 1));
}

void RecordingAchievements::OnLevelEnded(Level&, bool won) {
    log_.Add(won ? "achievements ended won" : "achievements ended lost");
}

void RecordingAchievements::OnGroupRemoved(Level&, const std::vector<Shape*>& group) {
    log_.Add("achievements group " + std::to_string(group.size()));
}

void RecordingAchievements::OnMonsterCollected(Level&, const Monster&) {
    log_.Add("achievements monster collected");
}

void RecordingAchievements::OnMonsterDied(Level&, const Monster&) { log_.Add("achievements monster died"); }

void RecordingAchievements::OnLargeUnderwaterRemoval(Level&, int size) {
    log_.Add("achievements underwater removal " + std::to_string(size));
}

// The hud is owned by the caller; the kept pointer stays valid only while the caller keeps the
// hud.
std::unique_ptr<LevelHud> RecordingHost::CreateHud(kesto::lib3d::node::Node&, const LevelParameters&) {
    auto made = std::make_unique<RecordingHud>(log_);
    hud = made.get();
    log_.Add("host hud");
    return made;
}

std::unique_ptr<LevelTutorial> RecordingHost::CreateTutorial(const std::string& file) {
    log_.Add("host tutorial " + file);
    // The request is logged even when no tutorial is made, and then null is returned.
    if (!withTutorial)
        return nullptr;
    auto made = std::make_unique<RecordingTutorial>(log_, file);
    tutorial = made.get();
    return made;
}

std::unique_ptr<LevelScenery> RecordingHost::CreateScenery(const LevelDecorations&, Water&) {
    return nullptr;
}

void RecordingHost::TakeManaPoints(int amount) {
    manaPoints -= amount;
    log_.Add("host take mana points " + std::to_string(amount));
}

// Each distinct hint is logged only the first time; operator[] starts a new hint's counter at
// zero.
void RecordingHost::ShowProfileHint(std::string_view hint) {
    int& counter = hintCounters[std::string(hint)];
    if (counter > 0)
        return;
    ++counter;
    log_.Add("host hint " + std::string(hint));
}

void RecordingHost::OnLevelEndReport(Level&, int score, bool won) {
    ++endReports;
    log_.Add(std::string("host end ") + (won ? "won " : "lost ") + std::to_string(score));
}

} // namespace tarbell
