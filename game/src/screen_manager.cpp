#include "game/screen_manager.h"

#include "game/flow/flow.h"
#include "game/root.h"
#include "game/screen.h"
#include "game/services.h"

namespace game {

namespace {
constexpr std::string_view kPop = "#Pop";
}

ScreenManager::ScreenManager(Root& host) : host_(host) {}

ScreenManager::~ScreenManager() {
    DestroyScreens();
}

void ScreenManager::DestroyScreens() {
    current_.reset();
    while (!history_.empty()) {
        std::unique_ptr<Screen> screen = std::move(history_.back().second);
        history_.pop_back();
        screen.reset();
    }
}

void ScreenManager::Start(flow::Manager& flow) {
    flow_ = &flow;
    flow::EntryDefinition* entry = flow.Start();
    if (!entry)
        return;
    entry_ = entry;
    if (DebugOverlay* overlay = host_.GetDebugOverlay())
        overlay->SetEntryName(entry->GetName());
    if (ScreenReference* reference = entry->GetScreenReference()) {
        current_ = reference->ConstructScreen(host_);
        shown_ = entry;
    }
}

bool ScreenManager::IsPopExit(std::string_view exit_name) const {
    if (exit_name == kPop)
        return true;
    // An exit whose flow target is "#Pop" returns to the covered screen: a
    // screen that was pushed can leave by its ordinary exit name without a
    // new copy of the screen below piling up in the history.
    if (entry_)
        if (const flow::ExitDefinition* exit = entry_->FindExit(exit_name))
            return exit->target == kPop;
    return false;
}

void ScreenManager::Exit(std::string_view exit_name, bool purge) {
    ExitImpl(exit_name, purge, false);
}

void ScreenManager::ExitClearingHistory(std::string_view exit_name, bool purge) {
    ExitImpl(exit_name, purge, true);
}

flow::EntryDefinition* ScreenManager::FollowExit(std::string_view exit_name) {
    if (!flow_)
        return nullptr;
    if (IsPopExit(exit_name)) {
        PostPop();
        return nullptr;
    }
    flow::EntryDefinition* next = flow_->TakeExit(entry_, exit_name);
    if (!next)
        return nullptr;
    SetEntry(next);
    // An entry without a screen covers nothing: the current screen stays
    // current and no history entry is left that a pop would return to
    // without a screen.
    return next->GetScreenReference() ? next : nullptr;
}

void ScreenManager::ExitImpl(std::string_view exit_name, bool purge, bool clear_history) {
    flow::EntryDefinition* next = FollowExit(exit_name);
    if (!next)
        return;
    host_.GetTimerService().Post([this, next, purge, clear_history] {
        // A later request in the same frame has moved on: its screen wins,
        // so the screen shown always belongs to the current entry.
        if (entry_ != next)
            return;
        Replace(*next, purge, clear_history);
    });
}

void ScreenManager::ExitPush(std::string_view exit_name) {
    flow::EntryDefinition* next = FollowExit(exit_name);
    if (!next)
        return;
    host_.GetTimerService().Post([this, next] {
        if (entry_ != next)
            return;
        if (current_) {
            current_->EnablePointerInput(false);
            if (ScreenBackend* backend = current_->GetBackend())
                backend->OnCovered();
        }
        // The covered screen goes with the entry it was built for, so a pop
        // brings both back together.
        history_.emplace_back(shown_, std::move(current_));
        current_ = next->GetScreenReference()->ConstructScreen(host_);
        shown_ = next;
    });
}

void ScreenManager::ReloadCurrent() {
    if (!entry_ || !entry_->GetScreenReference())
        return;
    flow::EntryDefinition* entry = entry_;
    host_.GetTimerService().Post([this, entry] {
        if (entry_ == entry)
            Replace(*entry, false, false);
    });
}

void ScreenManager::PostPop() {
    host_.GetTimerService().Post([this] { Pop(); });
}

void ScreenManager::Pop() {
    // Nothing covered: nothing to return to, and the current screen stays.
    if (history_.empty())
        return;
    auto [entry, screen] = std::move(history_.back());
    history_.pop_back();
    SetEntry(entry);
    if (!screen)
        return;
    std::unique_ptr<Screen> old = std::move(current_);
    current_ = std::move(screen);
    shown_ = entry;
    old.reset();
    current_->EnablePointerInput(true);
    if (ScreenBackend* backend = current_->GetBackend())
        backend->OnUncovered();
}

void ScreenManager::Replace(flow::EntryDefinition& entry, bool purge, bool clear_history) {
    if (purge) {
        current_.reset();
        host_.GetApplicationService().Purge();
    }
    if (clear_history)
        while (!history_.empty()) {
            std::unique_ptr<Screen> screen = std::move(history_.back().second);
            history_.pop_back();
            screen.reset();
        }
    std::unique_ptr<Screen> screen = entry.GetScreenReference()->ConstructScreen(host_);
    std::unique_ptr<Screen> old = std::move(current_);
    current_ = std::move(screen);
    shown_ = &entry;
    old.reset();
}

void ScreenManager::SetEntry(flow::EntryDefinition* entry) {
    entry_ = entry;
    if (DebugOverlay* overlay = host_.GetDebugOverlay(); overlay && entry)
        overlay->SetEntryName(entry->GetName());
}

} // namespace game
