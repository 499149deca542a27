#pragma once
// Headless stand-ins for everything the level asks of the game: each one
// records what it was asked as a line of text in one shared log, in call
// order, so a test can check what the HUD, the sounds, the tutorial, the
// achievements and the host were told. Used by the tests and by
// `tarbell-tool play`.

#include "level/level_services.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell {

struct RecordingLog {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    // Lines that start with prefix.
    std::size_t Count(std::string_view prefix) const;
    bool Has(std::string_view prefix) const { return Count(prefix) > 0; }
    void Clear() { lines.clear(); }
};

class RecordingHud : public LevelHud {
public:
    explicit RecordingHud(RecordingLog& log) : log_(log) {}
    void SetScore(int score) override;
    void SetMana(float mana) override;
    void SetManaDanger(bool danger) override;
    void ShowAddedScore(kesto::Vector2f centroid, int points) override;
    void ShowCombo(kesto::Vector2f position, int combo) override;
    void ShowBonus(kesto::Vector2f position, int points) override;
    void ShowLabel(kesto::Vector2f position, std::string_view textKey) override;
    void FlyBottle(kesto::Vector2f from) override;
    // A step that logs as it starts and lasts endLabelSeconds, standing in
    // for the label's animation.
    std::unique_ptr<game::BaseAnimation> EndLabelStep(bool won) override;
    void AnimateWallet(int from, int to) override;
    void ClearLog() override;
    void CollectMonster(int colour, kesto::lib3d::node::Node* sprite) override;
    int CollectedMonsters() const override { return collected; }

    int score = 0;
    float mana = 0;
    bool danger = false;
    float endLabelSeconds = 1.0f;
    int collected = 0;          // tests may set it to play the monsters bar
    std::vector<int> colours;   // of the collected monsters, in order

private:
    RecordingLog& log_;
};

class RecordingTutorial : public LevelTutorial {
public:
    RecordingTutorial(RecordingLog& log, std::string file) : log_(log), file_(std::move(file)) {}
    bool IsRunning() const override { return running; }
    bool BlocksGameActions() const override { return blocking; }
    void AdvanceTimer(float dt) override { timer += dt; }
    void Advance() override;
    void Finish() override;
    void Send(std::string_view event) override;

    bool running = true;
    bool blocking = false;
    float timer = 0;
    int advances = 0;

private:
    RecordingLog& log_;
    std::string file_;
};

class RecordingSounds : public LevelSounds {
public:
    explicit RecordingSounds(RecordingLog& log) : log_(log) {}
    void PlayCue(std::string_view name) override;
    void PlayMusic(std::string_view name) override;

    std::string music; // the last music asked for

private:
    RecordingLog& log_;
};

class RecordingAchievements : public LevelAchievements {
public:
    explicit RecordingAchievements(RecordingLog& log) : log_(log) {}
    void OnLevelStarted(Level& level) override;
    void OnFrame(Level& level, float dt) override { ++frames; }
    void OnClickFinished(Level& level, const ClickStatistics& stats) override;
    void OnLevelEnded(Level& level, bool won) override;
    void OnGroupRemoved(Level& level, const std::vector<Shape*>& group) override;
    void OnMonsterCollected(Level& level, const Monster& monster) override;
    void OnMonsterDied(Level& level, const Monster& monster) override;
    void OnLargeUnderwaterRemoval(Level& level, int size) override;

    int frames = 0; // counted, not logged: one a frame would drown the rest

private:
    RecordingLog& log_;
};

class RecordingHost : public LevelHost {
public:
    explicit RecordingHost(RecordingLog& log) : log_(log) {}
    std::unique_ptr<LevelHud> CreateHud(kesto::lib3d::node::Node& sceneRoot,
                                        const LevelParameters& parameters) override;
    std::unique_ptr<LevelTutorial> CreateTutorial(const std::string& file) override;
    std::unique_ptr<LevelScenery> CreateScenery(const LevelDecorations& decorations,
                                                Water& water) override;
    bool HasEndlessMana() const override { return endlessMana; }
    int ManaPoints() const override { return manaPoints; }
    void TakeManaPoints(int amount) override;
    void ShowProfileHint(std::string_view hint) override;
    kesto::Vector2f RenderSize() const override { return renderSize; }
    void OnLevelEndReport(Level& level, int score, bool won) override;

    bool endlessMana = false;
    int manaPoints = 0;        // the wallet
    std::map<std::string, int, std::less<>> hintCounters; // the profile's, by hint
    bool withTutorial = false; // make a tutorial for every level
    kesto::Vector2f renderSize{960, 640};
    RecordingHud* hud = nullptr;           // the last HUD made (owned by the level)
    RecordingTutorial* tutorial = nullptr; // the last tutorial made (owned by the level)
    int endReports = 0;

private:
    RecordingLog& log_;
};

// One of each, sharing one log.
struct RecordingServices {
    RecordingLog log;
    RecordingHost host{log};
    RecordingSounds sounds{log};
    RecordingAchievements achievements{log};

    LevelServices Services(PictureMode pictures = PictureMode::Optional) {
        LevelServices services;
        services.host = &host;
        services.sounds = &sounds;
        services.achievements = &achievements;
        services.pictures = pictures;
        return services;
    }
};

} // namespace tarbell
