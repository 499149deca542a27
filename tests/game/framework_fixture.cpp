/*
 * Implements the test helpers. MemoryFiles installs a resource-manager factory whose managers read
 * from a map shared with the MemoryFiles object. ScreenDocument writes screen XML. FrameworkTest
 * serves a game definition through those files, builds the host, and drives the mouse and frames.
 * Catch turns framework exceptions into Thrown records. The map sits behind a shared_ptr so
 * sources made by the factory keep it alive, and every access to it happens under its mutex.
 */
#include "framework_fixture.h"

#include "kesto/lib3d/scene/node_types.h"
#include "kesto/resource/resource.h"

#include <mutex>

namespace tarbell::test {

// The keys of both maps go through FilesystemString, so Add, Remove, Opened and open all use the
// same form of a name.
struct MemoryFiles::Shared {
    std::mutex lock;
    std::map<std::string, std::string> files;
    std::map<std::string, int> opened;
};

MemoryFiles::MemoryFiles() : shared_(std::make_shared<Shared>()) {
    // The lambda captures its own copy of the pointer, so the map outlives the MemoryFiles object
    // for as long as any source holds it.
    std::shared_ptr<Shared> shared = shared_;
    kesto::resource::install_manager_factory([shared] {
        struct Source : kesto::resource::Source {
            std::shared_ptr<Shared> s;
            std::unique_ptr<kesto::resource::Resource>
            open(const kesto::FilesystemString& name) override {
                std::lock_guard guard(s->lock);
                auto it = s->files.find(name.str());
                if (it == s->files.end())
                    return nullptr;
                // Only successful opens are counted; a name missing from the map never gets an
                // entry.
                ++s->opened[name.str()];
                return std::make_unique<kesto::resource::MemoryResource>(
                    std::vector<std::uint8_t>(it->second.begin(), it->second.end()), name.str());
            }
        };
        auto manager = std::make_unique<kesto::resource::Manager>();
        auto source = std::make_unique<Source>();
        source->s = shared;
        manager->add_source(std::move(source));
        return manager;
    });
}

MemoryFiles::~MemoryFiles() {
    // Puts back the default manager factory; sources made earlier still hold the shared map.
    kesto::resource::install_manager_factory(&kesto::resource::default_manager);
}

void MemoryFiles::Add(const std::string& name, std::string bytes) {
    std::lock_guard guard(shared_->lock);
    // Adding a name that is already present replaces its bytes, so one path can be reused across
    // cases.
    shared_->files[kesto::FilesystemString(name).str()] = std::move(bytes);
}

void MemoryFiles::Remove(const std::string& name) {
    std::lock_guard guard(shared_->lock);
    shared_->files.erase(kesto::FilesystemString(name).str());
}

int MemoryFiles::Opened(const std::string& name) const {
    std::lock_guard guard(shared_->lock);
    auto it = shared_->opened.find(kesto::FilesystemString(name).str());
    // A name that was never opened gives 0.
    return it == shared_->opened.end() ? 0 : it->second;
}

std::string ScreenDocument(const std::string& backend, const std::string& nodes,
                           const std::string& controls) {
    // An empty backend leaves out the BackendClass attribute, and the scene file is then named
    // "plain". For example, backend "Menu" with non-empty nodes gives Resource Path
    // "data/scenes/Menu.scene". Only whether nodes is empty is used here.
    std::string doc = "<Screen" +
                      (backend.empty() ? std::string() : " BackendClass=\"" + backend + "\"") +
                      ">\n  <Scene>\n";
    if (!nodes.empty()) {
        // Nodes come from a scene file of their own, named after the class.
        doc += "    <Resource Path=\"data/scenes/" +
               (backend.empty() ? std::string("plain") : backend) + ".scene\"/>\n";
    }
    doc += "    <Camera><CameraParallel Width=\"1024\" Height=\"768\" Position=\"512 384 "
           "-10\"/></Camera>\n"
           "  </Scene>\n";
    if (!controls.empty())
        doc += "  <Controls>\n" + controls + "  </Controls>\n";
    doc += "</Screen>\n";
    return doc;
}

FrameworkTest::FrameworkTest() {
    kesto::lib3d::node::register_engine_node_types();
    mouse.set_window_size(1024, 768);
}

FrameworkTest::~FrameworkTest() {
    // JournalBackend destructors write into journal. As the last member, journal would be
    // destroyed before root, so root is reset first, while journal still exists.
    root.reset();
}

void FrameworkTest::RegisterJournal(game::GameDefinition& def, const std::string& name) {
    // Captures this, so each created back end writes into the fixture's journal under the
    // registered name.
    def.GetBackendFactory().RegisterBackendCreator(
        name, [this, name] { return std::make_unique<JournalBackend>(name, journal); });
}

std::string FrameworkTest::DefaultStrings() {
    return "<Chapter Name=\"default\" Locale=\"en\"><Section Name=\"default\">"
           "<Phrase Name=\"title\" Value=\"Hello\"/></Section></Chapter>";
}

game::Root& FrameworkTest::Start(const std::string& flow, const std::vector<std::string>& backends,
                                 const std::string& strings) {
    files.Add("data/test.flow", flow);
    files.Add("data/strings.xml", strings);
    files.Add("data/test.game", "<Game><Window Width=\"1024\" Height=\"768\"/>"
                                "<ScreenFlow><Resource Path=\"data/test.flow\"/></ScreenFlow>"
                                "<Strings><Resource Path=\"data/strings.xml\"/></Strings></Game>");
    // The back ends are registered before Load and CreateRoot, so the start screen's back-end
    // class can be found when the root is built.
    for (const std::string& name : backends)
        RegisterJournal(definition, name);
    definition.Load("data/test.game");
    root = definition.CreateRoot(&application);
    return *root;
}

void FrameworkTest::Frame(double dt) {
    input.manager().Dispatch();
    root->Update(dt);
}

game::Screen* FrameworkTest::Current() const {
    return root->GetScreenManager().GetCurrentScreen();
}

void FrameworkTest::MoveMouse(int x, int y) {
    mouse.move(x, y);
    input.manager().Dispatch();
}

void FrameworkTest::Press() {
    mouse.button(0, true);
    input.manager().Dispatch();
}

void FrameworkTest::Release() {
    mouse.button(0, false);
    input.manager().Dispatch();
}

void FrameworkTest::Click(int x, int y) {
    MoveMouse(x, y);
    Press();
    Release();
}

Thrown Catch(const std::function<void()>& call) {
    try {
        call();
    } catch (const kesto::GluckBadResource& e) {
        return {"GluckBadResource", e.where(), e.description(), e.resource()};
    } catch (const kesto::Gluck& e) {
        return {"Gluck", e.where(), e.description(), {}};
    }
    return {"none", {}, {}, {}};
}

} // namespace tarbell::test
