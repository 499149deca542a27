#pragma once
// Services shared by the screens of a running game.
//
// The host (game::Root) keeps one ServiceProvider: a map from a service kind
// to the service object that owns it. Kinds are small integers handed out in
// the order a service class is first asked about, from one process-wide
// counter, so a back end asks for a service by its class:
//
//     auto* timer = host.GetService<game::TimerService>();
//
// The provider owns its services and destroys them in the reverse order of
// their adding. Main thread only (the kind counter itself is atomic).

#include <memory>
#include <utility>
#include <vector>

namespace game {

using ServiceKind = int;

// The next unused kind (0, 1, 2, ...).
ServiceKind NextServiceKind();

// The kind of a service class, fixed the first time it is asked for.
template <class T> ServiceKind ServiceKindOf() {
    static const ServiceKind kind = NextServiceKind();
    return kind;
}

class Service {
public:
    virtual ~Service() = default;
};

class ServiceProvider {
public:
    ServiceProvider() = default;
    ~ServiceProvider();
    ServiceProvider(const ServiceProvider&) = delete;
    ServiceProvider& operator=(const ServiceProvider&) = delete;

    // Adds a service under a kind; one already there under that kind is
    // destroyed and replaced.
    void AddService(ServiceKind kind, std::unique_ptr<Service> service);
    // Null when nothing is registered under the kind.
    Service* GetService(ServiceKind kind) const;
    // Hands the service of that kind to the caller (null when none).
    std::unique_ptr<Service> TakeService(ServiceKind kind);
    bool HasService(ServiceKind kind) const { return GetService(kind) != nullptr; }
    // Destroys every service, newest first.
    void Clear();
    std::size_t Size() const { return services_.size(); }
    // Moves every service of other into this provider (replacing those of
    // the same kind), in other's order; other is left empty.
    void MoveFrom(ServiceProvider& other);

    template <class T> void AddService(std::unique_ptr<T> service) {
        AddService(ServiceKindOf<T>(), std::unique_ptr<Service>(std::move(service)));
    }
    template <class T> T* GetService() const {
        return static_cast<T*>(GetService(ServiceKindOf<T>()));
    }

private:
    std::vector<std::pair<ServiceKind, std::unique_ptr<Service>>> services_;
};

} // namespace game
