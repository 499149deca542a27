#pragma once
// The host of the screen framework (game::Root): the services, the screen
// manager and the flow, updated and drawn once per frame by the program.
//
// Made by GameDefinition::CreateRoot. It registers its own services when it
// is built, in this order: the screen manager, the application service, the
// timer service; the definition then adds its text service. Back ends reach
// all of them through GetService.
//
// Each frame the program calls Update(dt) (dt already clamped) and, when it
// draws, Render(hardware) between the device's start and end of frame.
//
// Destruction: the screens first, then the registries and the flow, then the
// services, newest first. Main thread only.

#include "game/flow/flow.h"
#include "game/screen.h"
#include "game/service_provider.h"
#include "kesto/lib3d/hard/render_list.h"

#include <functional>
#include <memory>
#include <string>

namespace kesto::lib3d::hard {
class Hardware;
}
namespace kesto::lib3d::node {
class Camera;
class Node;
class RootNode;
class Text;
} // namespace kesto::lib3d::node

namespace game {

class ApplicationService;
class HostApplication;
class ScreenManager;
class TimerService;

// The frame counter drawn over the screens when the game definition asks
// for it: the scene's "FPS" text shows the frames drawn in the last second.
class DebugOverlay {
public:
    // Takes the overlay scene; its node "Camera" (a camera) and "FPS" (a
    // text) are looked up in it and may be absent.
    explicit DebugOverlay(std::unique_ptr<kesto::lib3d::node::Node> scene);
    ~DebugOverlay();

    void Update(double dt) { accumulated_ += dt; }
    // Counts the frame, refreshes the text once a second, fills the list
    // with the scene (the caller flushes it).
    void Render(kesto::lib3d::hard::Hardware& hardware, kesto::lib3d::hard::RenderList& list);
    void SetEntryName(const std::string& name) { entry_ = name; }
    const std::string& GetEntryName() const { return entry_; }
    int GetFrameCount() const { return frames_; }
    kesto::lib3d::node::Node& GetScene() const { return *scene_; }

private:
    std::unique_ptr<kesto::lib3d::node::Node> scene_;
    kesto::lib3d::node::Camera* camera_ = nullptr;
    kesto::lib3d::node::Text* fps_ = nullptr;
    double accumulated_ = 0;
    int frames_ = 0;
    std::string entry_;
};

class Root {
public:
    // The application must be given (asserted).
    explicit Root(HostApplication* application);
    ~Root();
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    ServiceProvider& GetServiceProvider() { return services_; }
    Service* GetService(ServiceKind kind) const { return services_.GetService(kind); }
    template <class T> T* GetService() const { return services_.GetService<T>(); }

    ScreenManager& GetScreenManager() const { return *screen_manager_; }
    ApplicationService& GetApplicationService() const { return *application_service_; }
    TimerService& GetTimerService() const { return *timer_; }
    HostApplication* GetApplication() const { return application_; }

    // The registries copied from the game definition.
    void SetRegistries(const ScreenBackendFactory& backends,
                       const flow::SelectorRegistry& selectors,
                       const flow::TriggerRegistry& triggers);
    const ScreenBackendFactory& GetBackendFactory() const { return backends_; }
    ScreenBackendFactory& GetBackendFactory() { return backends_; }
    // Takes the flow, gives it the registries and this host as its context,
    // and starts the screen manager (the start entry's screen is built now).
    void SetFlow(std::unique_ptr<flow::Manager> flow);
    flow::Manager* GetFlow() const { return flow_.get(); }

    void SetDebugOverlay(std::unique_ptr<DebugOverlay> overlay) { overlay_ = std::move(overlay); }
    DebugOverlay* GetDebugOverlay() const { return overlay_.get(); }

    // The timer service's calls, the overlay's clock, then the current
    // screen (its controls, then its back end).
    void Update(double dt);
    // Hands a filled render list to the device. The default is the
    // hardware's render(); a program that draws into a part of its window
    // (the letterbox) sets its viewport here first.
    using Flush =
        std::function<void(kesto::lib3d::hard::Hardware&, kesto::lib3d::hard::RenderList&)>;
    void SetFlush(Flush flush) { flush_ = std::move(flush); }

    // Draws the current screen and then the overlay, each flushed on its
    // own. Nothing without a current screen.
    void Render(kesto::lib3d::hard::Hardware& hardware);
    bool HasScreenStack() const;

private:
    HostApplication* application_;
    ServiceProvider services_;
    ScreenManager* screen_manager_ = nullptr;
    ApplicationService* application_service_ = nullptr;
    TimerService* timer_ = nullptr;
    ScreenBackendFactory backends_;
    flow::SelectorRegistry selectors_;
    flow::TriggerRegistry triggers_;
    std::unique_ptr<flow::Manager> flow_;
    std::unique_ptr<DebugOverlay> overlay_;
    kesto::lib3d::hard::RenderList list_;
    Flush flush_;
};

} // namespace game
