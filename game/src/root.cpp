/*
 * Hosts the screen system: Root owns the services, the flow and an optional debug overlay. Each
 * update runs the timer, then the overlay, then the current screen. Rendering draws the screen and
 * then the overlay through one shared render list. The screen manager, application and timer
 * services are owned by the service container, while Root keeps raw pointers to them.
 */
#include "game/root.h"

#include "game/screen_manager.h"
#include "game/services.h"
#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/lib3d/scene/text.h"

#include <cassert>
#include <cmath>
#include <string>

namespace game {

// --- the frame counter ----------------------------------------------------------

DebugOverlay::DebugOverlay(std::unique_ptr<kesto::lib3d::node::Node> scene)
    : scene_(std::move(scene)) {
    // With no scene given, an empty root stands in, so scene_ is never null; the camera and FPS
    // text stay null when absent or of another type.
    if (!scene_)
        scene_ = std::make_unique<kesto::lib3d::node::RootNode>(kesto::Atom("Loading::Root"));
    camera_ =
        dynamic_cast<kesto::lib3d::node::Camera*>(scene_->find_node(kesto::Atom("Camera"), true));
    fps_ = dynamic_cast<kesto::lib3d::node::Text*>(scene_->find_node(kesto::Atom("FPS"), true));
}

DebugOverlay::~DebugOverlay() = default;

void DebugOverlay::Render(kesto::lib3d::hard::Hardware& hardware,
                          kesto::lib3d::hard::RenderList& list) {
    ++frames_;
    // accumulated_, which this method only resets, triggers a refresh within 0.01 of 1.0 or above
    // 1.01: 0.995 publishes, 0.98 does not. frames_ then holds the frames counted since the last
    // refresh.
    if (std::fabs(accumulated_ - 1.0) <= 0.01 || accumulated_ > 1.01) {
        if (fps_) {
            const std::string count = std::to_string(frames_);
            fps_->set_attribute(kesto::Atom("Text"), kesto::WideString(count.begin(), count.end()));
        }
        frames_ = 0;
        accumulated_ = 0;
    }
    list.clear();
    if (camera_) {
        camera_->setup_render_list(list, &hardware);
        list.mode_2d = dynamic_cast<const kesto::lib3d::node::CameraParallel*>(camera_) != nullptr;
    }
    scene_->render_to_list(list, camera_);
}

// --- the host ---------------------------------------------------------------------

Root::Root(HostApplication* application) : application_(application) {
    assert(application_ && "this->application");
    // Raw pointers are taken before ownership moves into services_ and stay valid until
    // services_.Clear() in the destructor.
    auto manager = std::make_unique<ScreenManager>(*this);
    screen_manager_ = manager.get();
    services_.AddService<ScreenManager>(std::move(manager));
    auto app = std::make_unique<ApplicationService>(application_);
    application_service_ = app.get();
    services_.AddService<ApplicationService>(std::move(app));
    auto timer = std::make_unique<TimerService>();
    timer_ = timer.get();
    services_.AddService<TimerService>(std::move(timer));
}

Root::~Root() {
    // Screens first (their back ends may still use services), then pending
    // calls that might refer to them, the flow and the registries, then the
    // services newest first.
    screen_manager_->DestroyScreens();
    timer_->Clear();
    overlay_.reset();
    backends_ = ScreenBackendFactory();
    selectors_.clear();
    triggers_.clear();
    services_.Clear();
    flow_.reset();
}

void Root::SetRegistries(const ScreenBackendFactory& backends,
                         const flow::SelectorRegistry& selectors,
                         const flow::TriggerRegistry& triggers) {
    backends_ = backends;
    selectors_ = selectors;
    triggers_ = triggers;
}

// The flow receives the registries stored at this moment, so SetRegistries has to come first; a
// null flow drops the old one and starts nothing.
void Root::SetFlow(std::unique_ptr<flow::Manager> flow) {
    flow_ = std::move(flow);
    if (!flow_)
        return;
    flow_->SetSelectorRegistry(selectors_);
    flow_->SetTriggerRegistry(triggers_);
    flow_->SetContext(this);
    screen_manager_->Start(*flow_);
}

void Root::Update(double dt) {
    // The timer runs first, so posted calls such as screen switches take effect before the current
    // screen is fetched and updated.
    timer_->Update(dt);
    if (overlay_)
        overlay_->Update(dt);
    if (Screen* screen = screen_manager_->GetCurrentScreen())
        screen->Update(dt);
}

bool Root::HasScreenStack() const {
    return screen_manager_->HasScreenStack();
}

void Root::Render(kesto::lib3d::hard::Hardware& hardware) {
    Screen* screen = screen_manager_->GetCurrentScreen();
    if (!screen)
        return;
    auto flush = [this, &hardware] {
        if (flush_)
            flush_(hardware, list_);
        else
            hardware.render(list_);
    };
    // The overlay clears and refills the same list, so it is drawn after the screen, in a second
    // flush.
    screen->FillRenderList(hardware, list_);
    flush();
    if (overlay_) {
        overlay_->Render(hardware, list_);
        flush();
    }
}

} // namespace game
