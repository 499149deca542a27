/*
 * Connects a running Level to the single Tutorial its slot holds. LevelEvent copies the level's
 * clicks, mana and end state into a TutorialEvent, and the slot passes those events and named
 * events on to its tutorial. ShowProfileHint can replace that tutorial with a once-per-profile
 * hint. CreateLevelTutorial builds the slot and calls Start, which loads the level's file and
 * offers it the start event. Each forwarding call does nothing while the slot holds no tutorial.
 */
#include "tutorial/level_tutorial.h"

#include "kesto/resource/resource.h"
#include "level/click_statistics.h"
#include "level/level.h"

#include <algorithm>

namespace tarbell {

namespace {
constexpr std::string_view kManaDanger = "mana_danger";
constexpr int kMonsterKind = 1;
} // namespace

std::string TutorialFile(std::string_view name) {
    return "data/tutorials/" + std::string(name) + ".tutorial";
}

TutorialEvent LevelEvent(const Level& level, bool withTap) {
    TutorialEvent event;
    const ClickStatistics& clicks = level.Clicks();
    // The click being finished is counted, so the first tap gives tapsMade 1 and StartLevel no
    // longer matches.
    event.tapsMade = clicks.FinishedClicks() + (withTap ? 1 : 0);
    event.levelEnded = level.IsEnded();
    event.hasMana = level.HasMana();
    event.mana = level.Mana().Get();
    // Without a tap the tap fields keep their defaults: hasTap is false and firstRemovedColour is
    // -1.
    if (!withTap)
        return event;
    const ClickRecord& tap = clicks.current;
    event.hasTap = true;
    event.monstersCollected = tap.monstersRemoved;
    event.monstersCreated = tap.monstersCreated;
    event.lightnings = tap.lightnings;
    // Only the first removed shape's colour is kept; CollectMonster compares its Color with it.
    event.firstRemovedColour = tap.removed.empty() ? -1 : tap.removed.front().colour;
    event.shapesGathered = static_cast<int>(
        std::count_if(tap.removed.begin(), tap.removed.end(), [](const ShapeSnapshot& s) {
            // Counts removed shapes that have a colour and are not monsters: three red shapes, one
            // monster and one shape with colour -1 give 3.
            return s.colour >= 0 && s.kind != kMonsterKind;
        }));
    return event;
}

LevelTutorialSlot::LevelTutorialSlot(const Level& level, kesto::lib3d::node::Node& interfaceLayer,
                                     TutorialContext context, ProfileHintCounters* counters)
    : level_(level), layer_(interfaceLayer), context_(std::move(context)), counters_(counters) {}

void LevelTutorialSlot::Start(const std::string& file) {
    // Load returns null when the file gives no tutorial, and the slot is then left empty; any
    // tutorial held before is replaced.
    current_ = Tutorial::Load(kesto::FilesystemString(file), layer_, context_);
    if (current_)
        current_->OnLevelEvent(LevelEvent(level_, false));
}

bool LevelTutorialSlot::IsRunning() const {
    return current_ && !current_->IsFinished();
}

bool LevelTutorialSlot::BlocksGameActions() const {
    return current_ && current_->BlocksGameActions();
}

void LevelTutorialSlot::AdvanceTimer(float dt) {
    if (current_)
        current_->Update(dt);
}

void LevelTutorialSlot::Advance() {
    if (current_)
        current_->OnLevelEvent(LevelEvent(level_, true));
}

// A held click reports the level's state without tap data.
void LevelTutorialSlot::OnHeldClick() {
    if (current_)
        current_->OnLevelEvent(LevelEvent(level_, false));
}

void LevelTutorialSlot::Finish() {
    if (current_)
        current_->Finish();
}

void LevelTutorialSlot::Send(std::string_view event) {
    if (!current_)
        return;
    // The low-mana hint has done its work once the mana is safe again.
    if (event == "ManaNotDanger" && current_->manaDanger)
        current_->Finish();
    current_->OnNamedEvent(event);
}

void LevelTutorialSlot::ShowProfileHint(std::string_view hint) {
    const bool manaDanger = hint == kManaDanger;
    // A mana-danger hint that is still up is neither reloaded nor counted again.
    if (manaDanger && current_ && current_->manaDanger && !current_->IsFinished())
        return;
    // A hint without its file leaves the level's own tutorial alone and is
    // not counted as seen.
    const kesto::FilesystemString file(TutorialFile(hint));
    // TakeHint raises the profile's count, so it is asked last, only after the counters exist and
    // the hint's file is known to exist.
    if (!counters_ || !kesto::resource::create_resource(file) || !counters_->TakeHint(hint))
        return;
    std::unique_ptr<Tutorial> loaded = Tutorial::Load(file, layer_, context_);
    if (!loaded)
        return;
    // The flag is set before the hint takes over, so Send and later ShowProfileHint calls can
    // recognise it.
    loaded->manaDanger = manaDanger;
    // The old tutorial hides its shown hint before the move destroys it.
    if (current_)
        current_->Finish();
    current_ = std::move(loaded);
}

bool LevelTutorialSlot::ClickAt(kesto::Vector2f world) {
    return current_ && current_->ClickAt(world);
}

std::unique_ptr<LevelTutorialSlot> CreateLevelTutorial(const std::string& file, const Level& level,
                                                       kesto::lib3d::node::Node& interfaceLayer,
                                                       TutorialContext context,
                                                       ProfileHintCounters* counters) {
    auto slot =
        std::make_unique<LevelTutorialSlot>(level, interfaceLayer, std::move(context), counters);
    slot->Start(file);
    return slot;
}

} // namespace tarbell
