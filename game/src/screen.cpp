/*
 * Couples a screen's scene, controls, pointer input and optional back end. A ScreenBackend reaches
 * its screen only through the ScreenSite that Screen::SetBackend hands it, and Site forwards every
 * call to the owning Screen. ScreenBackendFactory maps class names to creator functions. Each
 * update runs the controls and then the back end. Rendering fills the list from camera, scene and
 * back end in that order.
 */
#include "game/screen.h"

#include "game/controls/control.h"
#include "game/input/pointing.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "game/services.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/camera.h"

#include <cassert>

namespace game {

// --- back ends -------------------------------------------------------------------

ScreenBackend::~ScreenBackend() = default;

ScreenSite& ScreenBackend::GetSite() const {
    // Valid only after SetBackend has installed the site; every accessor below goes through here.
    assert(site_ && "site");
    return *site_;
}

Screen& ScreenBackend::GetScreen() const {
    return GetSite().GetScreen();
}
Root& ScreenBackend::GetHost() const {
    return GetSite().GetHost();
}
kesto::lib3d::node::Node& ScreenBackend::GetRootNode() const {
    return GetSite().GetRootNode();
}

controls::Control& ScreenBackend::GetControl(std::string_view name) const {
    controls::Control* control = GetScreen().FindControl(kesto::Atom(name));
    if (!control)
        throw kesto::Gluck("game::ScreenBackend::GetControl",
                           "Unable to find key " + std::string(name));
    return *control;
}

void ScreenBackendFactory::RegisterBackendCreator(const std::string& name,
                                                  ScreenBackendCreator creator) {
    // Names are unique: a second registration with the same name throws rather than replacing the
    // first.
    if (creators_.find(name) != creators_.end())
        throw kesto::Gluck("game::ScreenBackendFactory::RegisterBackendCreator",
                           "Tried to register more than one backend creator with the name \"" +
                               name + "\"");
    creators_.emplace(name, std::move(creator));
}

std::unique_ptr<ScreenBackend> ScreenBackendFactory::Create(std::string_view name) const {
    auto it = creators_.find(name);
    // Unknown names and empty creators both give null, which the screen reader turns into an
    // error.
    if (it == creators_.end() || !it->second)
        return nullptr;
    return it->second();
}

// --- the screen ---------------------------------------------------------------------

class Screen::Site : public ScreenSite {
public:
    explicit Site(Screen& screen) : screen_(screen) {}
    Screen& GetScreen() override { return screen_; }
    kesto::lib3d::node::Node& GetRootNode() override { return screen_.GetRootNode(); }
    Properties& GetProperties() override { return screen_.GetProperties(); }
    Root& GetHost() override { return screen_.GetHost(); }
    void EnablePointerInput(bool enable) override { screen_.EnablePointerInput(enable); }

private:
    Screen& screen_;
};

Screen::Screen(Root& host)
    : host_(host), pointer_input_(std::make_unique<input::PointingDeviceInputManager>(this)),
      site_(std::make_unique<Site>(*this)) {
    // Controls added later reach the pointer input manager through this listener; removals are
    // reported to it directly in RemoveControl.
    AddControlAddedListener(
        [this](controls::Control& control) { pointer_input_->OnControlAdded(control); });
    ApplicationService& application = host_.GetApplicationService();
    // After loading the screen takes the pointer again, unless it is
    // covered by another one meanwhile.
    loading_listener_ = application.AddLoadingFinishedListener([this] {
        if (host_.GetScreenManager().GetCurrentScreen() == this)
            EnablePointerInput(true);
    });
    // Pointer input starts off while the application blocks input; the listener above turns it
    // back on when loading finishes, if this screen is current.
    EnablePointerInput(!application.IsInputBlocked());
}

Screen::~Screen() {
    *alive_ = false;
    host_.GetApplicationService().RemoveLoadingFinishedListener(loading_listener_);
    // The back end goes first: it may still look at its controls and scene.
    backend_.reset();
    pointer_input_.reset();
    controls_.clear();
    camera_ = nullptr;
    root_.reset();
}

ScreenSite& Screen::GetSite() {
    return *site_;
}

controls::Control* Screen::FindControl(kesto::Atom id) const {
    // Linear search: with duplicate names the earliest added control wins, and null means no
    // match.
    for (const auto& control : controls_)
        if (control->GetName() == id)
            return control.get();
    return nullptr;
}

controls::Control& Screen::AddControl(std::unique_ptr<controls::Control> control) {
    controls::Control& added = *control;
    controls_.push_back(std::move(control));
    // Listeners run after the control is stored, so FindControl already sees it; the size is
    // re-read each step, so a listener added meanwhile also runs.
    for (std::size_t i = 0; i < added_.size(); ++i)
        added_[i](added);
    return added;
}

std::unique_ptr<controls::Control> Screen::RemoveControl(controls::Control& control) {
    for (auto it = controls_.begin(); it != controls_.end(); ++it)
        if (it->get() == &control) {
            // Ownership goes back to the caller; added_ listeners hear nothing of the removal,
            // only the pointer input does. A control not held here gives null.
            std::unique_ptr<controls::Control> taken = std::move(*it);
            controls_.erase(it);
            if (pointer_input_)
                pointer_input_->OnControlRemoved(*taken);
            return taken;
        }
    return nullptr;
}

void Screen::EnablePointerInput(bool enable) {
    if (pointer_input_)
        pointer_input_->SetEnabled(enable);
}

bool Screen::IsPointerInputEnabled() const {
    return pointer_input_ && pointer_input_->IsEnabled();
}

void Screen::Update(double dt) {
    // A control's callback may remove controls: walk by index.
    for (std::size_t i = 0; i < controls_.size(); ++i)
        controls_[i]->GetImpl().Update(dt);
    if (backend_)
        backend_->Update(dt);
}

void Screen::FillRenderList(kesto::lib3d::hard::Hardware& hardware,
                            kesto::lib3d::hard::RenderList& list) {
    // Camera setup comes first so the scene is listed through it; a parallel camera marks the list
    // 2D, and the back end adds its items last.
    list.clear();
    if (camera_) {
        camera_->setup_render_list(list, &hardware);
        list.mode_2d = dynamic_cast<const kesto::lib3d::node::CameraParallel*>(camera_) != nullptr;
    }
    if (root_)
        root_->render_to_list(list, camera_);
    if (backend_)
        backend_->Render(hardware, list);
}

void Screen::SetScene(std::unique_ptr<kesto::lib3d::node::Node> root,
                      kesto::lib3d::node::Camera* camera) {
    root_ = std::move(root);
    camera_ = camera;
    // The pointer input manager is given the same camera, null included.
    pointer_input_->SetCamera(camera_);
}

void Screen::SetBackend(std::unique_ptr<ScreenBackend> backend) {
    backend_ = std::move(backend);
    if (!backend_)
        return;
    backend_->SetSite(site_.get());
    // OnInitialized runs at the next host update, when the screen is in
    // place; a screen destroyed before then never calls it.
    std::weak_ptr<bool> alive = alive_;
    // The posted call holds only a weak reference, so it never extends the flag's life; once the
    // destructor clears or frees the flag, the call does nothing.
    ScreenBackend* installed = backend_.get();
    host_.GetTimerService().Post([alive, installed] {
        if (auto a = alive.lock(); a && *a)
            installed->OnInitialized();
    });
}

} // namespace game
