#pragma once
// The screen flow: which screen follows which.
//
// A flow document names entries (each usually showing one screen document),
// the exits leading from each entry to others, optional selectors that pick
// an exit by themselves and optional triggers that enter entries from
// outside:
//
//     <Flow Start="Splash">
//       <Entry Name="Splash">
//         <Screen><Resource Path="data/screens/splash.screen"/></Screen>
//         <Exit Name="Exit" Entry="MainMenu"/>
//       </Entry>
//       ...
//     </Flow>
//
// Screens never name each other: a back end asks the screen manager for an
// exit by name and the flow decides. Entering an entry puts it at the front
// of a queue; advancing makes the oldest queued entry current. An exit's
// target is an entry name; "$Name" empties the queue first; a name starting
// with "#" enters nothing, so the next queued entry comes ("#Advance").
//
// Requests that cannot be satisfied (unknown exit or entry, empty queue,
// unregistered selector or trigger class) change nothing. Exit and entry
// names are compared exactly. Main thread only.

#include "kesto/resource/filesystem_string.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {
class Root;
class ScreenReference;
} // namespace game

namespace game::flow {

class Manager;
class TriggerEntry;

struct ExitDefinition {
    std::string name;
    std::string target; // entry name, "$" + entry name, or "#..."
};

class EntryDefinition {
public:
    EntryDefinition();
    ~EntryDefinition();
    EntryDefinition(EntryDefinition&&) noexcept;
    EntryDefinition& operator=(EntryDefinition&&) noexcept;

    const std::string& GetName() const { return name_; }
    // The screen shown for this entry; null for an entry without one.
    ScreenReference* GetScreenReference() const { return screen_.get(); }
    const std::string& GetSelectorClass() const { return selector_; }
    const std::vector<ExitDefinition>& GetExits() const { return exits_; }
    // The first exit of that name, or null.
    const ExitDefinition* FindExit(std::string_view name) const;

    void SetName(std::string name) { name_ = std::move(name); }
    void SetScreenReference(std::unique_ptr<ScreenReference> screen);
    void SetSelectorClass(std::string name) { selector_ = std::move(name); }
    void AddExit(ExitDefinition exit) { exits_.push_back(std::move(exit)); }

private:
    std::string name_;
    std::unique_ptr<ScreenReference> screen_;
    std::string selector_;
    std::vector<ExitDefinition> exits_;
};

// Chooses an exit of the entry it stands for. Made per use and destroyed.
class Selector {
public:
    virtual ~Selector() = default;
    virtual void SetContext(Root* context) = 0;
    virtual std::string Select() = 0;
};

// Told about every entry that is entered; may fire its trigger entry's exits.
class Trigger {
public:
    virtual ~Trigger() = default;
    virtual void OnEntryEntered(EntryDefinition& entry) = 0;
};

using SelectorCreator = std::function<std::unique_ptr<Selector>()>;
// The trigger gets the entry it fires through and the context.
using TriggerCreator = std::function<std::unique_ptr<Trigger>(TriggerEntry& entry, Root* context)>;
using SelectorRegistry = std::map<std::string, SelectorCreator, std::less<>>;
using TriggerRegistry = std::map<std::string, TriggerCreator, std::less<>>;

class TriggerEntry {
public:
    TriggerEntry(Manager& owner, std::string class_name);
    ~TriggerEntry();

    const std::string& GetClassName() const { return class_name_; }
    const std::vector<ExitDefinition>& GetExits() const { return exits_; }
    void AddExit(ExitDefinition exit) { exits_.push_back(std::move(exit)); }

    // Enters the target of the first exit of that name (without advancing);
    // nothing when there is no such exit or entry.
    void Fire(std::string_view exit_name);
    // Makes the trigger object on first use (nothing when its class is not
    // registered) and passes it the entry.
    void Notify(EntryDefinition& entered);
    Trigger* GetTrigger() const { return trigger_.get(); }

private:
    Manager& owner_;
    std::string class_name_;
    std::vector<ExitDefinition> exits_;
    std::unique_ptr<Trigger> trigger_;
};

class Manager {
public:
    Manager();
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // --- building (the flow document reader) ------------------------------
    // False (and the entry dropped) when an entry of that name exists: the
    // first of a name wins.
    bool AddEntry(EntryDefinition entry);
    TriggerEntry& AddTrigger(std::string class_name);
    void SetStartName(std::string name) { start_ = std::move(name); }

    void SetSelectorRegistry(SelectorRegistry registry) { selectors_ = std::move(registry); }
    void SetTriggerRegistry(TriggerRegistry registry) { triggers_registry_ = std::move(registry); }
    void SetContext(Root* context) { context_ = context; }

    // --- running ----------------------------------------------------------
    // Enters the start entry and advances; null when there is none.
    EntryDefinition* Start();
    // Follows the exit from current, then advances. Null with no current
    // entry, or when nothing is queued afterwards.
    EntryDefinition* TakeExit(EntryDefinition* current, std::string_view exit_name);
    // Queues the entry, or resolves it through its selector.
    void Enter(EntryDefinition& entry);
    // Follows the first exit of that name from the entry (no advance).
    void FollowExit(std::string_view exit_name, EntryDefinition& from);
    // The oldest queued entry becomes current; null when the queue is empty.
    EntryDefinition* Advance();

    EntryDefinition* FindEntry(std::string_view name);
    Root* GetContext() const { return context_; }
    const std::string& GetStartName() const { return start_; }
    const std::string& GetCurrentName() const { return current_; }
    std::size_t QueueSize() const { return queue_.size(); }
    std::size_t EntryCount() const { return entries_.size(); }
    const std::vector<std::unique_ptr<TriggerEntry>>& GetTriggers() const { return triggers_; }
    // A trigger object of the entry's class from the registry (null when
    // the class is not registered).
    std::unique_ptr<Trigger> CreateTrigger(TriggerEntry& entry);

private:
    void NotifyTriggers(EntryDefinition& entry);

    std::map<std::string, std::unique_ptr<EntryDefinition>, std::less<>> entries_;
    std::vector<std::unique_ptr<TriggerEntry>> triggers_;
    std::string start_;
    std::deque<EntryDefinition*> queue_; // front: newest; back: oldest
    std::string current_;
    SelectorRegistry selectors_;
    TriggerRegistry triggers_registry_;
    Root* context_ = nullptr;
    int selector_depth_ = 0; // guards selectors that lead back to themselves
};

// Reads flow documents into a Manager.
class FlowDefinition {
public:
    FlowDefinition();
    ~FlowDefinition();

    // Reads the document at path (root element "Flow"); on failure throws
    // GluckBadResource("game::flow::FlowDefinition::OnNode", "load() failed",
    // path) and keeps no manager. The rejected name is in the log.
    void Load(const kesto::FilesystemString& path);
    // The same over bytes in memory; false instead of throwing.
    bool ParseMemory(std::string_view bytes, const std::string& name = {});

    Manager* GetManager() const { return manager_.get(); }
    std::unique_ptr<Manager> TakeManager() { return std::move(manager_); }

private:
    std::unique_ptr<Manager> manager_;
};

} // namespace game::flow
