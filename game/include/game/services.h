#pragma once
// The host's own services: the application service and the timer service.
//
// The timer service runs calls later: Post(call) at the start of the next
// host update, Schedule(delay, call) once delay seconds of updates have
// passed. Screen changes go through it, so a back end may ask for an exit
// from inside its own update or a control's callback and is destroyed only
// after it has returned.
//
// The application service gives back ends the program object and holds the
// listeners a purge (the program dropping everything to load anew) and the
// end of loading call. Main thread only.

#include "game/service_provider.h"

#include <functional>
#include <utility>
#include <vector>

namespace game {

// What the framework needs of the program that hosts it. The program's
// application class derives from it too; back ends that need more of it
// cast the pointer the application service gives them.
class HostApplication {
public:
    virtual ~HostApplication() = default;
    // A purge asks the program to show its loading state.
    virtual void EnterLoadingState() {}
    // A screen acted on one of its buttons (the program plays its click).
    virtual void OnButtonHandled() {}
};

class ApplicationService : public Service {
public:
    using Listener = std::function<void()>;

    explicit ApplicationService(HostApplication* application) : application_(application) {}

    HostApplication* GetApplication() const { return application_; }

    void AddPurgeListener(Listener listener) { purge_.push_back(std::move(listener)); }
    // Returns an id for RemoveLoadingFinishedListener.
    int AddLoadingFinishedListener(Listener listener);
    void RemoveLoadingFinishedListener(int id);
    // Calls every loading-finished listener (those removed meanwhile are
    // skipped).
    void NotifyLoadingFinished();
    // The program enters its loading state, pointer input is blocked and
    // every purge listener is called.
    void Purge();

    // Tells the program that a screen acted on a button.
    void NotifyButtonHandled() {
        if (application_)
            application_->OnButtonHandled();
    }

    bool IsInputBlocked() const { return input_blocked_; }
    void SetInputBlocked(bool blocked) { input_blocked_ = blocked; }

private:
    HostApplication* application_;
    std::vector<Listener> purge_;
    std::vector<std::pair<int, Listener>> loading_finished_;
    int next_listener_ = 0;
    bool input_blocked_ = false;
};

class TimerService : public Service {
public:
    using Call = std::function<void()>;

    virtual ~TimerService() = default;
    // Schedule(0, call): runs at the start of the next update.
    virtual void Post(Call call) { Schedule(0, std::move(call)); }
    virtual void Schedule(double delay, Call call);

    // Every pending call's time shrinks by dt; then, newest first, each call
    // whose time has run out is run and removed. Calls posted while this
    // runs with no delay run in the same pass.
    void Update(double dt);
    std::size_t Pending() const { return calls_.size(); }
    // Drops every pending call without running it.
    void Clear() { calls_.clear(); }

private:
    void RunDue(std::size_t floor);

    struct PendingCall {
        double remaining;
        Call call;
    };
    std::vector<PendingCall> calls_;
};

} // namespace game
