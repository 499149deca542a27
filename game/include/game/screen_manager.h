#pragma once
// The screen manager: the current screen, the history of covered screens,
// and the way through the screen flow.
//
// Back ends leave their screen by exit name; the flow picks the next entry
// and its screen is built from its screen document. Every change runs on
// the next host update (through the timer service), never inside the call
// that asked for it:
//
//     Exit(name)               the next entry's screen replaces the current
//     ExitClearingHistory(name) the same, and every covered screen goes
//     ExitPush(name)           the current screen is covered (kept, neither
//                              updated nor drawn) and the next one shown
//     "#Pop" (any of them)     the newest covered screen comes back as it
//                              was; the flow is not consulted. An exit
//                              whose flow target is "#Pop" does the same,
//                              so a pushed screen can go back by its own
//                              exit name
//     ReloadCurrent()          a new instance of the current entry's screen
//
// An exit the flow cannot take, or a "#Pop" with nothing covered, changes
// nothing. An exit pushed to an entry without a screen covers nothing. An exit to an entry without
// a screen changes the current entry and keeps the screen. Main thread only.

#include "game/service_provider.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace game::flow {
class EntryDefinition;
class Manager;
} // namespace game::flow

namespace game {

class Root;
class Screen;

class ScreenManager : public Service {
public:
    explicit ScreenManager(Root& host);
    ~ScreenManager() override;

    virtual void Exit(std::string_view exit_name, bool purge = false);
    virtual void ExitClearingHistory(std::string_view exit_name, bool purge = false);
    virtual void ExitPush(std::string_view exit_name);
    virtual void ReloadCurrent();

    // Enters the flow's start entry and builds its screen at once.
    void Start(flow::Manager& flow);

    Screen* GetCurrentScreen() const { return current_.get(); }
    flow::EntryDefinition* GetCurrentEntry() const { return entry_; }
    flow::Manager* GetFlow() const { return flow_; }
    std::size_t HistorySize() const { return history_.size(); }
    // The covered screen at depth i (0 = oldest); null for a pushed entry
    // whose screen is not built yet.
    Screen* GetHistoryScreen(std::size_t i) const { return history_[i].second.get(); }
    // True while there is something to draw.
    bool HasScreenStack() const { return current_ != nullptr; }

    // Destroys every screen (current first, then the history, newest first).
    void DestroyScreens();

private:
    void ExitImpl(std::string_view exit_name, bool purge, bool clear_history);
    // Follows an exit in the flow: a pop exit posts the pop, any other makes
    // its entry current. Returns that entry when it has a screen to build,
    // else null (nothing more to do).
    flow::EntryDefinition* FollowExit(std::string_view exit_name);
    bool IsPopExit(std::string_view exit_name) const;
    void PostPop();
    void Pop();
    void Replace(flow::EntryDefinition& entry, bool purge, bool clear_history);
    void SetEntry(flow::EntryDefinition* entry);

    Root& host_;
    flow::Manager* flow_ = nullptr;
    std::unique_ptr<Screen> current_;
    flow::EntryDefinition* entry_ = nullptr;
    flow::EntryDefinition* shown_ = nullptr; // the entry the current screen was built for
    std::vector<std::pair<flow::EntryDefinition*, std::unique_ptr<Screen>>> history_;
};

} // namespace game
