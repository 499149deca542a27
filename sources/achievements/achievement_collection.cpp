/*
 * Builds one instance of each achievement rule from a fixed table, names it, and ties it to a
 * cheat word that can unlock it. It then fills in each rule's texts and level filters from an
 * achievements XML document. StartLevel sets each rule's active flag. The event methods then
 * forward either to every watching rule that passes the level filters (Dispatch) or to one rule
 * type (Direct). Read and Write store each rule's name, unlocked flag, state tag and state in a
 * byte stream. Unlocking plays a sound and may show a popup through process-wide replaceable
 * hooks.
 */
#include "achievements/achievement_collection.h"

#include "achievements/achievement_rules.h"
#include "achievements/cheat_words.h"
#include "kesto/gluck.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/text.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/document.h"
#include "meta/profile_stream.h"
#include "sound/sound_cues.h"

#include <algorithm>

namespace tarbell {

namespace {

using Factory = std::unique_ptr<AchievementBase> (*)();
// One factory per rule type, so the table can hold plain function pointers.
template <class Rule> std::unique_ptr<AchievementBase> Make() {
    return std::make_unique<Rule>();
}

struct Registration {
    std::string_view name;
    Factory make;
};

// Registration order: the order rules are saved in and shown in.
constexpr Registration kRules[] = {
    {"MonsterFinger", Make<AchievementMonsterFinger>},
    {"NarrowEscape", Make<AchievementNarrowEscape>},
    {"FeedTheFish", Make<AchievementFeedTheFish>},
    {"Rainbow", Make<AchievementRainbow>},
    {"MassDiving", Make<AchievementMassDiving>},
    {"Overboard", Make<AchievementOverboard>},
    {"ShortNight", Make<AchievementShortNight>},
    {"QuickDiver", Make<AchievementQuickDiver>},
    {"HomelessMonsters", Make<AchievementHomelessMonsters>},
    {"GlobalWarming", Make<AchievementGlobalWarming>},
    {"LetemFly", Make<AchievementLetemFly>},
    {"Moneybags", Make<AchievementMoneyBags>},
    {"ChainMaster", Make<AchievementChainMaster>},
    {"ChainLightnings", Make<AchievementChainLightnings>},
    {"5050", Make<Achievement5050>},
    {"BlackJack", Make<AchievementBlackJack>},
    {"EpicFail", Make<AchievementEpicFail>},
    {"Aesthete", Make<AchievementAesthete>},
    {"Kaleidoscope", Make<AchievementKaleidoscope>},
    {"MonsterMafia", Make<AchievementMonsterMafia>},
    {"ColorManiac", Make<AchievementColorManiac>},
    {"Zebra", Make<AchievementZebra>},
    {"Caviar", Make<AchievementCaviar>},
    {"WhoWantstoBeaBillionaire", Make<AchievementBillionaire>},
    {"IceBaby", Make<AchievementIceBaby>},
    {"Titanic", Make<AchievementTitanic>},
    {"RustyAnchor", Make<AchievementRustyAnchor>},
    {"ScrapMetal", Make<AchievementScrapMetal>},
    {"Charmed", Make<AchievementCharmed>},
    {"HungryFish", Make<AchievementHungryFish>},
    {"Nerd", Make<AchievementNerd>},
    {"ComeThroughUnscathed", Make<AchievementComeThroughUnscathed>},
};
// The table and kRuleCount must change together, or this stops the build.
static_assert(std::size(kRules) == AchievementCollection::kRuleCount);

struct Word {
    std::string_view text;
    int value;
};
// The values are compared with the level's background and mode cast to int in Passes.
constexpr Word kLevelTypes[] = {{"Day", 0}, {"Night", 1}, {"Underwater", 2}};
constexpr Word kLevelModes[] = {{"Standard", 0}, {"Zen", 1}};

// A linear, case-sensitive exact match; null when nothing matches.
template <std::size_t N> const Word* Lookup(const Word (&table)[N], std::string_view text) {
    for (const Word& word : table)
        if (word.text == text)
            return &word;
    return nullptr;
}

// Example message: Unknown level type "Dusk" in achievement Rainbow.
[[noreturn]] void Fail(std::string_view what, std::string_view value, std::string_view rule) {
    throw kesto::Gluck(AchievementCollection::kLoadPlace,
                       std::string(what) + " \"" + std::string(value) + "\" in achievement " +
                           std::string(rule));
}

// A missing or unparsable Index becomes 0. LevelType and LevelMode are optional and stay −1 (any)
// when absent, but an unknown word throws. An ExcludeLevel without a FileName throws. Exclusions
// are appended to those already held.
void LoadEntry(AchievementBase& rule, const kesto::xml::parser::Node& entry) {
    const std::string index = entry.GetAttribute("Index");
    if (!kesto::xml::convert(index, rule.index))
        rule.index = 0;
    rule.title = entry.GetChild("Title").GetAttributeW("Value");
    rule.description = entry.GetChild("Description").GetValueW();
    if (const auto type = entry.GetChild("LevelType")) {
        const std::string value = type.GetAttribute("Value");
        const Word* word = Lookup(kLevelTypes, value);
        if (!word)
            Fail("Unknown level type", value, rule.name);
        rule.levelTypeFilter = word->value;
    }
    if (const auto mode = entry.GetChild("LevelMode")) {
        const std::string value = mode.GetAttribute("Value");
        const Word* word = Lookup(kLevelModes, value);
        if (!word)
            Fail("Unknown level mode", value, rule.name);
        rule.levelModeFilter = word->value;
    }
    for (const auto& excluded : entry.GetChildren("ExcludeLevel")) {
        const std::string file = excluded.GetAttribute("FileName");
        if (file.empty())
            Fail("Unknown level name", file, rule.name);
        rule.excludedLevels.push_back(file);
    }
    const auto texture = entry.GetChild("Texture");
    rule.texture = texture.GetAttribute("Src");
    rule.frame = texture.GetAttribute("Frame");
}

// A function-local static shared by every collection. By default it plays the unlock cue;
// SetSoundHook replaces it, and an empty hook silences Unlock.
AchievementCollection::SoundHook& SoundHookSlot() {
    static AchievementCollection::SoundHook hook = [] {
        tarbell::SoundCueService::Instance().PlayCue(tarbell::Cue::AchievementUnlock);
    };
    return hook;
}

// Empty by default, so no popup appears until SetPopupHook sets one.
AchievementCollection::PopupHook& PopupHookSlot() {
    static AchievementCollection::PopupHook hook;
    return hook;
}

} // namespace

// --- AchievementBase ------------------------------------------------------------

void AchievementBase::OnUpdate(const AchievementLevel&, float) {}
void AchievementBase::OnRemoval(const AchievementLevel&, const AchievementReport&) {}
bool AchievementBase::ReadState(ByteReader&) {
    return true;
}
void AchievementBase::WriteState(ByteWriter&) const {}
void AchievementBase::OnLevelStart(const AchievementLevel&) {}
void AchievementBase::OnLevelEnd(const AchievementLevel&) {}

// The sound plays before the flag is set. The owner then gets the popup and observer calls.
void AchievementBase::Unlock() {
    if (const auto& sound = SoundHookSlot())
        sound();
    unlocked = true;
    if (owner_)
        owner_->OnUnlocked(*this);
}

// --- AchievementCollection -----------------------------------------------------

AchievementCollection::AchievementCollection() {
    // Rules are made in table order, which fixes both save order and display order. The cheat word
    // is the prefix followed by the lowercased name: "MonsterFinger" gives the prefix plus
    // "monsterfinger". The callback holds a reference to the rule, whose address stays fixed
    // because rules_ holds unique_ptrs; the destructor removes the callback.
    CheatWordService& cheats = CheatWordService::Instance();
    for (const Registration& registration : kRules) {
        rules_.push_back(registration.make());
        AchievementBase& rule = *rules_.back();
        rule.name = std::string(registration.name);
        rule.owner_ = this;
        const std::string word =
            std::string(CheatWordService::kAchievementPrefix) + kesto::ascii_lower(rule.name);
        const int id = cheats.Word(word).AddCallback([this, &rule] {
            if (cheatsEnabled_)
                rule.Unlock();
        });
        cheatCallbacks_.emplace_back(word, id);
    }
}

AchievementCollection::~AchievementCollection() {
    CheatWordService& cheats = CheatWordService::Instance();
    // A word that has vanished from the service is skipped.
    for (const auto& [word, id] : cheatCallbacks_)
        if (CheatWord* found = cheats.Find(word))
            found->RemoveCallback(id);
}

// A collection with default texts and filters and no document applied.
std::unique_ptr<AchievementCollection> AchievementCollection::Bare() {
    return std::unique_ptr<AchievementCollection>(new AchievementCollection());
}

// Load failures from Document::load propagate to the caller.
std::unique_ptr<AchievementCollection> AchievementCollection::Load() {
    const kesto::FilesystemString name(kFile);
    std::unique_ptr<kesto::xml::parser::Document> document =
        kesto::xml::parser::Document::load(name, kLoadPlace);
    auto collection = Bare();
    collection->Apply(*document, name.str());
    return collection;
}

std::unique_ptr<AchievementCollection> AchievementCollection::Parse(std::string_view xml,
                                                                    std::string_view resourceName) {
    kesto::xml::parser::Document document(xml.data(), xml.size());
    // Malformed XML becomes GluckBadResource carrying the parser's message and the given resource
    // name.
    if (!document.valid())
        throw kesto::GluckBadResource(kLoadPlace, "malformed XML: " + document.error(),
                                      std::string(resourceName));
    auto collection = Bare();
    collection->Apply(document, resourceName);
    return collection;
}

// Each rule takes the first Achievement entry whose Name equals its name. Entries naming no rule
// are ignored, and rules without an entry keep their defaults.
void AchievementCollection::Apply(const kesto::xml::parser::Document& document, std::string_view) {
    const std::vector<kesto::xml::parser::Node> entries =
        document.GetRoot().GetChildren("Achievement");
    for (auto& rule : rules_) {
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& node) {
            return node.GetAttribute("Name") == rule->name;
        });
        if (entry != entries.end())
            LoadEntry(*rule, *entry);
    }
}

// A linear search by name; an unknown name gives null.
AchievementBase* AchievementCollection::Find(std::string_view name) {
    for (auto& rule : rules_)
        if (rule->name == name)
            return rule.get();
    return nullptr;
}

int AchievementCollection::UnlockedCount() const {
    return static_cast<int>(std::count_if(rules_.begin(), rules_.end(),
                                          [](const auto& rule) { return rule->unlocked; }));
}

void AchievementCollection::SetPopupParent(kesto::lib3d::node::Node* parent) {
    popupParent_ = parent;
    // Each new parent gets a fresh shared counter, starting at 0, that is handed to every popup
    // call. Clearing the parent drops it.
    popupStack_ = parent ? std::make_shared<int>(0) : nullptr;
}

// A filter of −1 accepts anything. Example: a levelTypeFilter of 1 (Night) on a level whose
// background is 0 fails here.
bool AchievementCollection::Passes(const AchievementBase& rule,
                                   const AchievementLevel& level) const {
    if (rule.levelTypeFilter != -1 && rule.levelTypeFilter != static_cast<int>(level.background))
        return false;
    if (rule.levelModeFilter != -1 && rule.levelModeFilter != static_cast<int>(level.mode))
        return false;
    return std::find(rule.excludedLevels.begin(), rule.excludedLevels.end(), level.fileName) ==
           rule.excludedLevels.end();
}

void AchievementCollection::StartLevel(const AchievementLevel& level) {
    for (auto& rule : rules_) {
        // Recomputed for every rule at each level start, so a rule that sat out one level can take
        // part in the next. OnLevelStart may still turn it off.
        rule->active = !level.disableAchievements && !rule->unlocked && Passes(*rule, level);
        if (rule->active)
            rule->OnLevelStart(level);
    }
}

// Each call re-checks disableAchievements and Passes besides Watching.
template <class Call>
void AchievementCollection::Dispatch(const AchievementLevel& level, Call call) {
    if (level.disableAchievements)
        return;
    for (auto& rule : rules_)
        if (rule->Watching() && Passes(*rule, level))
            call(*rule);
}

void AchievementCollection::Removal(const AchievementLevel& level,
                                    const AchievementReport& report) {
    Dispatch(level, [&](AchievementBase& rule) { rule.OnRemoval(level, report); });
}

void AchievementCollection::Update(const AchievementLevel& level, float dt) {
    Dispatch(level, [&](AchievementBase& rule) { rule.OnUpdate(level, dt); });
}

void AchievementCollection::EndLevel(const AchievementLevel& level) {
    Dispatch(level, [&](AchievementBase& rule) { rule.OnLevelEnd(level); });
}

// Only checks Watching; the level filters reach it through the active flag StartLevel set.
template <class Rule, class Call> void AchievementCollection::Direct(Call call) {
    if (Rule* rule = Get<Rule>(); rule && rule->Watching())
        call(*rule);
}

void AchievementCollection::FishSwallowed(bool wasMonster) {
    Direct<AchievementFeedTheFish>([&](auto& rule) { rule.OnSwallowed(wasMonster); });
}

// One event fans out to four rules, each given only the flags it uses.
void AchievementCollection::MonsterLeftField(bool belowWater, bool heldByLink, bool aboveTop) {
    Direct<AchievementMassDiving>([&](auto& rule) { rule.OnMonsterLeft(belowWater); });
    Direct<AchievementOverboard>([&](auto& rule) { rule.OnMonsterLeft(belowWater, heldByLink); });
    Direct<AchievementLetemFly>([&](auto& rule) { rule.OnMonsterLeft(aboveTop); });
    Direct<AchievementComeThroughUnscathed>([&](auto& rule) { rule.OnMonsterLeft(belowWater); });
}

void AchievementCollection::RockLeftField(bool belowWater) {
    Direct<AchievementRustyAnchor>([&](auto& rule) { rule.OnRockLeft(belowWater); });
    Direct<AchievementScrapMetal>([&](auto& rule) { rule.OnRockLeft(belowWater); });
}

void AchievementCollection::GroupSelected(int size) {
    Direct<AchievementCaviar>([&](auto& rule) { rule.OnGroupSelected(size); });
}

void AchievementCollection::GroupRemoved(int monsters) {
    Direct<AchievementMonsterMafia>([&](auto& rule) { rule.OnGroupRemoved(monsters); });
}

void AchievementCollection::LevelFrameStarted() {
    // The set is emptied whether or not the rule watches, so a stale
    // monster never counts in a later level.
    if (auto* rule = Get<AchievementHungryFish>())
        rule->OnFrameStarted();
}

void AchievementCollection::MonsterNearFish(std::uintptr_t monster, float distance, float scale) {
    Direct<AchievementHungryFish>(
        [&](auto& rule) { rule.OnMonsterNearFish(monster, distance, scale); });
}

void AchievementCollection::MonsterCollected(std::uintptr_t monster) {
    Direct<AchievementHungryFish>([&](auto& rule) { rule.OnMonsterCollected(monster); });
}

// Reading stops at the first failed read, unknown name or tag mismatch; entries already read stay
// applied. An unknown name ends it because that entry's state could not be skipped.
void AchievementCollection::Read(ByteReader& stream) {
    std::int32_t count = 0;
    if (!stream.ReadInt32(count))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        if (!stream.ReadString(name))
            return;
        AchievementBase* rule = Find(name);
        if (!rule)
            return;
        bool unlocked = rule->unlocked;
        if (!stream.ReadBool(unlocked))
            return;
        rule->unlocked = unlocked;
        std::int32_t tag = 0;
        // The tag is checked before ReadState, so a rule never reads state written under another
        // tag.
        if (!stream.ReadInt32(tag) || tag != rule->StateTag())
            return;
        if (!rule->ReadState(stream))
            return;
    }
}

// Writes every rule, in registration order, in the layout Read expects.
void AchievementCollection::Write(ByteWriter& stream) const {
    stream.WriteInt32(static_cast<std::int32_t>(rules_.size()));
    for (const auto& rule : rules_) {
        stream.WriteString(rule->name);
        stream.WriteBool(rule->unlocked);
        stream.WriteInt32(rule->StateTag());
        rule->WriteState(stream);
    }
}

// A popup needs both a parent and a set hook; the observer is called either way.
void AchievementCollection::OnUnlocked(AchievementBase& rule) {
    if (popupParent_)
        if (const auto& popup = PopupHookSlot())
            popup(*popupParent_, rule, popupStack_);
    if (observer_)
        observer_(rule);
}

// The hooks are static, so setting one changes it for every collection.
void AchievementCollection::SetSoundHook(SoundHook hook) {
    SoundHookSlot() = std::move(hook);
}
void AchievementCollection::SetPopupHook(PopupHook hook) {
    PopupHookSlot() = std::move(hook);
}

} // namespace tarbell
