#include "game/services.h"

#include <algorithm>

namespace game {

int ApplicationService::AddLoadingFinishedListener(Listener listener) {
    const int id = next_listener_++;
    loading_finished_.emplace_back(id, std::move(listener));
    return id;
}

void ApplicationService::RemoveLoadingFinishedListener(int id) {
    std::erase_if(loading_finished_, [id](const auto& entry) { return entry.first == id; });
}

void ApplicationService::NotifyLoadingFinished() {
    // A listener may remove itself or others while this runs.
    std::vector<int> ids;
    for (const auto& entry : loading_finished_)
        ids.push_back(entry.first);
    for (int id : ids) {
        auto it = std::find_if(loading_finished_.begin(), loading_finished_.end(),
                               [id](const auto& entry) { return entry.first == id; });
        if (it == loading_finished_.end())
            continue;
        Listener call = it->second;
        call();
    }
}

void ApplicationService::Purge() {
    if (application_)
        application_->EnterLoadingState();
    input_blocked_ = true;
    const std::vector<Listener> listeners = purge_;
    for (const Listener& call : listeners)
        call();
}

void TimerService::Schedule(double delay, Call call) {
    calls_.push_back(PendingCall{delay, std::move(call)});
}

void TimerService::Update(double dt) {
    for (PendingCall& p : calls_)
        p.remaining -= dt;
    RunDue(0);
}

void TimerService::RunDue(std::size_t floor) {
    // Newest first, down to floor. Calls posted by a call land at the end;
    // they are newer than anything still waiting below, so they are run
    // (when due) before the walk goes on.
    std::size_t i = calls_.size();
    while (i > floor) {
        --i;
        if (i >= calls_.size()) { // a call cleared the list
            i = calls_.size();
            continue;
        }
        if (calls_[i].remaining > 0)
            continue;
        Call call = std::move(calls_[i].call);
        calls_.erase(calls_.begin() + static_cast<std::ptrdiff_t>(i));
        const std::size_t before = calls_.size();
        call();
        if (calls_.size() > before)
            RunDue(before);
    }
}

} // namespace game
