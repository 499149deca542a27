#pragma once
// The 32 achievements of one player profile.
//
// The collection builds one rule per class in a fixed order (the order the
// profile saves them in and the achievements screen shows them in), reads
// their texts, pictures and level filters from
// "data/achievements/achievements.xml", hands the level's events to the
// rules that take part in the level, and reads and writes the rules'
// block of the profile file.
//
// Level filters: at each level start a rule takes part (active) unless it
// is already unlocked, the level disables achievements, the rule is limited
// to another background or series, or it excludes the level's file. Events
// after the start reach only rules that are active and not unlocked.
//
// Every rule also gets a cheat word ("zorpu" + its name in lower case) that
// unlocks it. Several profiles may be alive at once; only the collection
// whose cheat words are enabled (the current profile's) answers them.
//
// Unlocking plays the unlock sound and, while a level shows its interface
// (SetPopupParent), pops a notice up on it; notices still on screen stack
// downwards. Both go through hooks so that headless code and tests run
// without sound or pictures.
//
// Main thread only.

#include "achievements/achievement_base.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::lib3d::node {
class Node;
}
namespace kesto::xml::parser {
class Document;
}

namespace tarbell {

class AchievementCollection {
public:
    static constexpr std::string_view kFile = "data/achievements/achievements.xml";
    static constexpr const char* kLoadPlace = "AchievementCollection::LoadAchievement";
    static constexpr int kRuleCount = 32;

    // The rules with their texts from the achievements file (read through
    // the resource manager). Throws Gluck / GluckBadResource on a bad file.
    static std::unique_ptr<AchievementCollection> Load();
    // The same from a document already in memory; resourceName names it in
    // errors.
    static std::unique_ptr<AchievementCollection> Parse(std::string_view xml,
                                                        std::string_view resourceName = kFile);
    // The rules with their initial values and no texts (tests, tools).
    static std::unique_ptr<AchievementCollection> Bare();

    AchievementCollection(const AchievementCollection&) = delete;
    AchievementCollection& operator=(const AchievementCollection&) = delete;
    ~AchievementCollection();

    // Rules in registration order.
    int Count() const { return static_cast<int>(rules_.size()); }
    AchievementBase& At(int i) { return *rules_[static_cast<std::size_t>(i)]; }
    const AchievementBase& At(int i) const { return *rules_[static_cast<std::size_t>(i)]; }
    AchievementBase* Find(std::string_view name);
    template <class Rule> Rule* Get() {
        for (auto& rule : rules_)
            if (auto* found = dynamic_cast<Rule*>(rule.get()))
                return found;
        return nullptr;
    }
    int UnlockedCount() const;

    // Where popups appear while a level runs; null when none does. A new
    // parent starts a fresh count of popups on screen.
    void SetPopupParent(kesto::lib3d::node::Node* parent);
    kesto::lib3d::node::Node* PopupParent() const { return popupParent_; }

    // Level events.
    void StartLevel(const AchievementLevel& level);
    void Removal(const AchievementLevel& level, const AchievementReport& report);
    void Update(const AchievementLevel& level, float dt);
    void EndLevel(const AchievementLevel& level);

    // Direct calls at particular moments of play.
    void FishSwallowed(bool wasMonster);
    // A monster left the field: at or below the water surface, while held
    // by a link, over the top edge.
    void MonsterLeftField(bool belowWater, bool heldByLink, bool aboveTop);
    void RockLeftField(bool belowWater);
    void GroupSelected(int size);
    void GroupRemoved(int monsters);
    void LevelFrameStarted();
    void MonsterNearFish(std::uintptr_t monster, float distance, float scale);
    void MonsterCollected(std::uintptr_t monster);

    // The profile file's block: count, then per rule its name, unlocked
    // flag and StateTag. Reading stops at the first entry that names no
    // rule or whose tag differs; the rules not reached keep their state.
    void Read(ByteReader& stream);
    void Write(ByteWriter& stream) const;

    void SetCheatWordsEnabled(bool enabled) { cheatsEnabled_ = enabled; }
    bool CheatWordsEnabled() const { return cheatsEnabled_; }

    // Told of every unlock, after the flag is set (tools list them).
    void SetUnlockObserver(std::function<void(const AchievementBase&)> observer) {
        observer_ = std::move(observer);
    }

    // Process-wide hooks: the unlock sound (by default the game's sound cue)
    // and the popup builder (none by default; the game installs the scene
    // one). The popup builder gets the rule and the shared count of popups
    // on screen, which it raises for the popup and lowers when it is gone.
    using SoundHook = std::function<void()>;
    using PopupHook = std::function<void(kesto::lib3d::node::Node& parent,
                                         const AchievementBase& rule, std::shared_ptr<int> stack)>;
    static void SetSoundHook(SoundHook hook);
    static void SetPopupHook(PopupHook hook);

private:
    AchievementCollection();
    void Apply(const kesto::xml::parser::Document& document, std::string_view resourceName);
    bool Passes(const AchievementBase& rule, const AchievementLevel& level) const;
    template <class Call> void Dispatch(const AchievementLevel& level, Call call);
    template <class Rule, class Call> void Direct(Call call);
    void OnUnlocked(AchievementBase& rule);

    friend class AchievementBase;
    std::vector<std::unique_ptr<AchievementBase>> rules_;
    std::vector<std::pair<std::string, int>> cheatCallbacks_; // word, callback id
    bool cheatsEnabled_ = true;
    kesto::lib3d::node::Node* popupParent_ = nullptr;
    std::shared_ptr<int> popupStack_;
    std::function<void(const AchievementBase&)> observer_;
};

} // namespace tarbell
