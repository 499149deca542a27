#pragma once
// Screens and their back ends.
//
// A screen is built from a screen document:
//
//     <Screen BackendClass="MainMenuScreen">
//       <Scene RootName="Menu">
//         <Resource Path="data/mainmenu/mainmenu.scene"/>
//         <Camera><CameraParallel Width="1024" Height="768"/></Camera>
//       </Scene>
//       <Controls>
//         <Button Name="playButton" Node="Play">
//           <HitTest><Rectangle Value="-100 -30 200 60"/></HitTest>
//         </Button>
//       </Controls>
//       <Properties><Property Name="Title" Value="Main menu"/></Properties>
//     </Screen>
//
// The screen owns its scene (the root node), the camera, the controls, the
// properties, the pointer-input collection routing the mouse to the
// controls, and the back end: the game's code for that screen, created by
// class name from the back-end factory. The back end reaches its screen and
// the host's services through its site.
//
// Lifetime: the back end receives its site when the screen is built and
// OnInitialized on the next update of the host; then Update every frame and
// Render every drawn frame while its screen is current; OnCovered and
// OnUncovered around a pushed screen; it is destroyed with its screen.
// Main thread only.

#include "game/properties.h"
#include "kesto/atom.h"
#include "kesto/resource/filesystem_string.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::resource {
class Resource;
}
namespace kesto::lib3d::hard {
class Hardware;
class RenderList;
} // namespace kesto::lib3d::hard
namespace kesto::lib3d::node {
class Camera;
class Node;
class RootNode;
} // namespace kesto::lib3d::node

namespace game::controls {
class Control;
}
namespace game::input {
class PointingDeviceInputManager;
}

namespace game {

class Root;
class Screen;
class ScreenBackend;
class Service;

// What a back end sees of its screen and the host.
class ScreenSite {
public:
    virtual ~ScreenSite() = default;
    virtual Screen& GetScreen() = 0;
    virtual kesto::lib3d::node::Node& GetRootNode() = 0;
    virtual Properties& GetProperties() = 0;
    virtual Root& GetHost() = 0;
    virtual void EnablePointerInput(bool enable) = 0;
};

class ScreenBackend {
public:
    ScreenBackend() = default;
    virtual ~ScreenBackend();
    ScreenBackend(const ScreenBackend&) = delete;
    ScreenBackend& operator=(const ScreenBackend&) = delete;

    virtual void Update(double dt) {}
    // Drawing of its own, after the scene went into the list.
    virtual void Render(kesto::lib3d::hard::Hardware& hardware,
                        kesto::lib3d::hard::RenderList& list) {}
    virtual void OnUncovered() {}
    virtual void OnCovered() {}
    // Once, at the first host update after the screen was built.
    virtual void OnInitialized() {}

    void SetSite(ScreenSite* site) { site_ = site; }
    bool HasSite() const { return site_ != nullptr; }
    // The site; a back end without one is a programming mistake (asserted).
    ScreenSite& GetSite() const;

    // Shortcuts through the site.
    Screen& GetScreen() const;
    Root& GetHost() const;
    kesto::lib3d::node::Node& GetRootNode() const;
    // The control of that name; Gluck("game::ScreenBackend::GetControl",
    // "Unable to find key " + name) when the screen has none.
    controls::Control& GetControl(std::string_view name) const;

private:
    ScreenSite* site_ = nullptr;
};

using ScreenBackendCreator = std::function<std::unique_ptr<ScreenBackend>()>;

class ScreenBackendFactory {
public:
    // A second creator under one name is refused with
    // Gluck("game::ScreenBackendFactory::RegisterBackendCreator", "Tried to
    // register more than one backend creator with the name \"" + name + "\"").
    void RegisterBackendCreator(const std::string& name, ScreenBackendCreator creator);
    bool Knows(std::string_view name) const { return creators_.find(name) != creators_.end(); }
    // Null when the name is unknown.
    std::unique_ptr<ScreenBackend> Create(std::string_view name) const;
    std::size_t Size() const { return creators_.size(); }

private:
    std::map<std::string, ScreenBackendCreator, std::less<>> creators_;
};

class Screen {
public:
    // Made by ScreenDefinition::CreateScreen.
    explicit Screen(Root& host);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // The control whose name is id; null when none.
    controls::Control* FindControl(kesto::Atom id) const;
    // Appends a control and tells the control-added listeners.
    controls::Control& AddControl(std::unique_ptr<controls::Control> control);
    // Takes a control out (null when it is not this screen's).
    std::unique_ptr<controls::Control> RemoveControl(controls::Control& control);
    const std::vector<std::unique_ptr<controls::Control>>& GetControls() const { return controls_; }

    kesto::lib3d::node::Node& GetRootNode() const { return *root_; }
    kesto::lib3d::node::Camera* GetCamera() const { return camera_; }
    Properties& GetProperties() { return properties_; }
    ScreenBackend* GetBackend() const { return backend_.get(); }
    input::PointingDeviceInputManager& GetPointerInput() const { return *pointer_input_; }
    Root& GetHost() const { return host_; }
    ScreenSite& GetSite();

    void EnablePointerInput(bool enable);
    bool IsPointerInputEnabled() const;

    // Controls in order, then the back end.
    void Update(double dt);
    // Clears the list, puts the scene seen through the camera into it, lets
    // the back end add its own, and leaves the flushing to the caller.
    void FillRenderList(kesto::lib3d::hard::Hardware& hardware,
                        kesto::lib3d::hard::RenderList& list);

    // --- building (ScreenDefinition) --------------------------------------
    void SetScene(std::unique_ptr<kesto::lib3d::node::Node> root,
                  kesto::lib3d::node::Camera* camera);
    void SetProperties(Properties properties) { properties_ = std::move(properties); }
    // Installs the back end and gives it the site.
    void SetBackend(std::unique_ptr<ScreenBackend> backend);

    using ControlListener = std::function<void(controls::Control&)>;
    void AddControlAddedListener(ControlListener listener) {
        added_.push_back(std::move(listener));
    }

private:
    class Site;

    Root& host_;
    std::unique_ptr<kesto::lib3d::node::Node> root_;
    kesto::lib3d::node::Camera* camera_ = nullptr; // under root_, or null
    Properties properties_;
    std::vector<std::unique_ptr<controls::Control>> controls_;
    std::unique_ptr<input::PointingDeviceInputManager> pointer_input_;
    std::unique_ptr<Site> site_;
    std::unique_ptr<ScreenBackend> backend_;
    std::vector<ControlListener> added_;
    int loading_listener_ = -1;
    // Cleared when the screen goes; calls posted for it check it first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Makes new screens for a host.
class ScreenReference {
public:
    virtual ~ScreenReference() = default;
    virtual std::unique_ptr<Screen> ConstructScreen(Root& host) const = 0;
};

// A screen document named by its path.
class StaticResourceScreenReference : public ScreenReference {
public:
    explicit StaticResourceScreenReference(kesto::FilesystemString path) : path_(std::move(path)) {}
    // GluckBadResource("game::StaticResourceScreenReference::ConstructScreen",
    // "load() failed", path) when the document cannot be read or is refused;
    // the document's other errors (those of ScreenDefinition and the
    // controls) keep their place and text and become GluckBadResource with
    // this path, unless they already name a file of their own.
    std::unique_ptr<Screen> ConstructScreen(Root& host) const override;
    const kesto::FilesystemString& GetPath() const { return path_; }

private:
    kesto::FilesystemString path_;
};

// The reader of one screen document. Strict: unknown attributes and
// elements are rejected (the name goes to the log).
class ScreenDefinition {
public:
    explicit ScreenDefinition(const ScreenBackendFactory& backends);
    ~ScreenDefinition();
    ScreenDefinition(const ScreenDefinition&) = delete;
    ScreenDefinition& operator=(const ScreenDefinition&) = delete;

    // Reads a document whose root element is "Screen". False when it was
    // rejected; the document's own errors (a scene or controls file that
    // does not load, an unknown back-end class) throw as they happen.
    bool Parse(kesto::resource::Resource& stream);
    bool ParseMemory(std::string_view bytes, const std::string& name = {});

    // Builds the screen; Gluck("game::ScreenDefinition::CreateScreen",
    // "Unable to construct screen without a root node. Maybe you've
    // double-called CreateScreen?") without a scene.
    std::unique_ptr<Screen> CreateScreen(Root& host);

    struct Data;
    Data& GetData() { return *data_; }

private:
    std::unique_ptr<Data> data_;
};

} // namespace game
