/*
 * Runs the screen flow. Named entries lead through exits to other entries. Entering an entry
 * either queues it or, if it names a selector, runs the selector and follows the exit it picks.
 * Start and TakeExit then pop the oldest queued entry and make it current. Triggers are notified
 * before each entry is entered, and each trigger's object is made lazily from the registry. A
 * target starting with "#" is ignored, and one starting with "$" first empties the queue.
 */
#include "game/flow/flow.h"
#include "game/screen.h"

namespace game::flow {

namespace {

// A selector whose exit leads back into selectors without end would never
// return; past this depth the entry is simply not entered.
constexpr int kMaxSelectorDepth = 32;

} // namespace

EntryDefinition::EntryDefinition() = default;
EntryDefinition::~EntryDefinition() = default;
EntryDefinition::EntryDefinition(EntryDefinition&&) noexcept = default;
EntryDefinition& EntryDefinition::operator=(EntryDefinition&&) noexcept = default;

// Linear search. With duplicate exit names, the first one wins.
const ExitDefinition* EntryDefinition::FindExit(std::string_view name) const {
    for (const ExitDefinition& exit : exits_)
        if (exit.name == name)
            return &exit;
    return nullptr;
}

void EntryDefinition::SetScreenReference(std::unique_ptr<ScreenReference> screen) {
    screen_ = std::move(screen);
}

TriggerEntry::TriggerEntry(Manager& owner, std::string class_name)
    : owner_(owner), class_name_(std::move(class_name)) {}

TriggerEntry::~TriggerEntry() = default;

void TriggerEntry::Fire(std::string_view exit_name) {
    for (const ExitDefinition& exit : exits_) {
        if (exit.name != exit_name)
            continue;
        // Only the first exit of the name is followed. An unknown target does nothing, and so does
        // an unknown exit name.
        if (EntryDefinition* target = owner_.FindEntry(exit.target))
            owner_.Enter(*target);
        return;
    }
}

void TriggerEntry::Notify(EntryDefinition& entered) {
    if (!trigger_) {
        // The registry is the flow manager's; ask it through the owner.
        trigger_ = owner_.CreateTrigger(*this);
        // A failed creation leaves trigger_ null, so creation is tried again at the next
        // notification.
        if (!trigger_)
            return;
    }
    // The trigger object is created once and then reused for every later entry.
    trigger_->OnEntryEntered(entered);
}

Manager::Manager() = default;
Manager::~Manager() = default;

bool Manager::AddEntry(EntryDefinition entry) {
    const std::string name = entry.GetName();
    if (entries_.find(name) != entries_.end())
        return false;
    // Entries are owned through unique_ptr, so the pointers handed out by FindEntry stay valid
    // when the map grows.
    entries_.emplace(name, std::make_unique<EntryDefinition>(std::move(entry)));
    return true;
}

TriggerEntry& Manager::AddTrigger(std::string class_name) {
    triggers_.push_back(std::make_unique<TriggerEntry>(*this, std::move(class_name)));
    return *triggers_.back();
}

std::unique_ptr<Trigger> Manager::CreateTrigger(TriggerEntry& entry) {
    auto it = triggers_registry_.find(entry.GetClassName());
    if (it == triggers_registry_.end() || !it->second)
        return nullptr;
    return it->second(entry, context_);
}

EntryDefinition* Manager::FindEntry(std::string_view name) {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.get();
}

void Manager::NotifyTriggers(EntryDefinition& entry) {
    // Indexes are used instead of iterators, so a trigger added during notification does not
    // invalidate the loop, and it is notified too.
    for (std::size_t i = 0; i < triggers_.size(); ++i)
        triggers_[i]->Notify(entry);
}

EntryDefinition* Manager::Start() {
    EntryDefinition* start = FindEntry(start_);
    if (!start)
        return nullptr;
    NotifyTriggers(*start);
    Enter(*start);
    // Returns the oldest queued entry. It returns null if the start name is unknown, or if the
    // start's selector led nowhere and nothing was queued.
    return Advance();
}

EntryDefinition* Manager::TakeExit(EntryDefinition* current, std::string_view exit_name) {
    if (!current)
        return nullptr;
    FollowExit(exit_name, *current);
    // A missing exit still advances, so a queued entry may come up.
    return Advance();
}

void Manager::Enter(EntryDefinition& entry) {
    if (entry.GetSelectorClass().empty()) {
        // Pushed at the front and popped from the back, so entries come out in the order they were
        // entered.
        queue_.push_front(&entry);
        return;
    }
    auto it = selectors_.find(entry.GetSelectorClass());
    // An unknown or empty selector factory, or too deep a nesting, leaves the entry neither queued
    // nor followed.
    if (it == selectors_.end() || !it->second || selector_depth_ >= kMaxSelectorDepth)
        return;
    std::unique_ptr<Selector> selector = it->second();
    if (!selector)
        return;
    selector->SetContext(context_);
    const std::string exit = selector->Select();
    // The selector is gone before its exit is followed, so nested selectors do not pile up alive.
    selector.reset();
    ++selector_depth_;
    FollowExit(exit, entry);
    --selector_depth_;
}

void Manager::FollowExit(std::string_view exit_name, EntryDefinition& from) {
    const ExitDefinition* exit = from.FindExit(exit_name);
    if (!exit)
        return;
    std::string_view target = exit->target;
    if (!target.empty() && target.front() == '#')
        return;
    // "$" drops everything still queued and then enters the rest of the name, so "$Menu" leaves
    // only Menu and what Menu queues.
    if (!target.empty() && target.front() == '$') {
        queue_.clear();
        target.remove_prefix(1);
    }
    EntryDefinition* entry = FindEntry(target);
    if (!entry)
        return;
    // Triggers hear of the target before it is entered, and so before any selector inside it runs.
    NotifyTriggers(*entry);
    Enter(*entry);
}

EntryDefinition* Manager::Advance() {
    if (queue_.empty())
        return nullptr;
    EntryDefinition* entry = queue_.back();
    queue_.pop_back();
    // current_ keeps the name of the entry that was handed out last.
    current_ = entry->GetName();
    return entry;
}

} // namespace game::flow
