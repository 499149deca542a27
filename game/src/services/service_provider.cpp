#include "game/service_provider.h"

#include <atomic>

namespace game {

ServiceKind NextServiceKind() {
    static std::atomic<ServiceKind> next{0};
    return next.fetch_add(1);
}

ServiceProvider::~ServiceProvider() {
    Clear();
}

void ServiceProvider::AddService(ServiceKind kind, std::unique_ptr<Service> service) {
    for (auto& [k, s] : services_)
        if (k == kind) {
            // The old one goes only after the new one is in place, so a
            // service replaced while someone holds the provider stays valid
            // until the assignment.
            std::unique_ptr<Service> old = std::move(s);
            s = std::move(service);
            return;
        }
    services_.emplace_back(kind, std::move(service));
}

Service* ServiceProvider::GetService(ServiceKind kind) const {
    for (const auto& [k, s] : services_)
        if (k == kind)
            return s.get();
    return nullptr;
}

std::unique_ptr<Service> ServiceProvider::TakeService(ServiceKind kind) {
    for (auto it = services_.begin(); it != services_.end(); ++it)
        if (it->first == kind) {
            std::unique_ptr<Service> s = std::move(it->second);
            services_.erase(it);
            return s;
        }
    return nullptr;
}

void ServiceProvider::Clear() {
    // Newest first: later services may use earlier ones while they go.
    while (!services_.empty()) {
        std::unique_ptr<Service> s = std::move(services_.back().second);
        services_.pop_back();
        s.reset();
    }
}

void ServiceProvider::MoveFrom(ServiceProvider& other) {
    for (auto& [k, s] : other.services_)
        AddService(k, std::move(s));
    other.services_.clear();
}

} // namespace game
