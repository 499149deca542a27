/*
 * Turns a "Screen" XML document into a ready Screen in two steps. Parsing fills one Data:
 * ScreenReader takes the back end class and the Scene, Controls and Properties children.
 * SceneLoader builds the root, and CameraDefinition adds the camera under it; the back end is made
 * when the Screen element ends. CreateScreen then moves everything out of Data, so it works once
 * per parse. StaticResourceScreenReference runs both steps and reports any failure as
 * GluckBadResource naming the file.
 */
#include "controls/control_loader.h"
#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen.h"
#include "game/text_service.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/stream_resource.h"
#include "load.h"
#include "resource_element.h"

namespace game {

namespace xml = kesto::xml;
using kesto::lib3d::node::Camera;
using kesto::lib3d::node::Node;
using kesto::lib3d::node::RootNode;

// Holds everything parsed until CreateScreen moves it out; camera points into root, so the two
// travel together.
struct ScreenDefinition::Data {
    explicit Data(const ScreenBackendFactory& factory) : backends(factory) {}

    ScreenBackendFactory backends; // a copy: the document may outlive nothing else
    std::string backend_class;
    std::unique_ptr<RootNode> root;
    Camera* camera = nullptr;
    controls::ControlList controls;
    Properties properties;
    std::unique_ptr<ScreenBackend> backend;
};

namespace {

// "Camera" inside "Scene": a camera document, or one node-type element made
// under the root with the name "Camera".
class CameraDefinition : public xml::ObjectANSI {
public:
    CameraDefinition(Node& root, Camera*& camera) : root_(root), camera_(camera) {}

    bool OnNode(xml::Provider& provider, std::string_view name) override {
        // A Resource child loads a separate "Camera" document through a new reader that writes to
        // the same root and camera pointer; its load errors surface as GluckBadResource.
        if (name == "Resource") {
            detail::ResourceDef resource;
            if (!xml::read_table(provider, resource, detail::resource_fields()))
                return false;
            CameraDefinition inner(root_, camera_);
            detail::LoadDocument(kesto::FilesystemString(resource.path), "Camera", inner,
                                 "game::CameraDefinition::OnNode", "load() failed");
            return true;
        }
        if (made_)
            return false; // one camera per definition
        static const kesto::Atom camera_name("Camera");
        // The element name is the node type, and the node is created under root_ before its
        // content is parsed.
        Node* node = kesto::lib3d::node::create_node(&root_, kesto::Atom(name));
        if (!node)
            return false; // not a node type: the reader logs the name
        made_ = true;
        node->set_name(camera_name);
        if (!provider.ParseObject(*node))
            return false;
        // Named "Camera" whatever the element said.
        node->set_name(camera_name);
        // A node type that is not a camera leaves camera_ null and refuses the element, though the
        // node stays under the root.
        camera_ = dynamic_cast<Camera*>(node);
        return camera_ != nullptr;
    }

private:
    Node& root_;
    Camera*& camera_;
    bool made_ = false;
};

class SceneLoader : public xml::ObjectANSI {
public:
    // Each Scene element starts from a fresh root, replacing any earlier one in data_.
    explicit SceneLoader(ScreenDefinition::Data& data) : data_(data) {
        data_.root = std::make_unique<RootNode>();
    }

    bool OnAttribute(xml::Provider&, std::string_view name, std::string_view value) override {
        // Only RootName is accepted; any other attribute is refused.
        if (name != "RootName")
            return false;
        data_.root->set_name(kesto::Atom(value));
        return true;
    }

    bool OnNode(xml::Provider& provider, std::string_view name) override {
        if (name == "Resource") {
            detail::ResourceDef resource;
            if (!xml::read_table(provider, resource, detail::resource_fields()))
                return false;
            TryLoadRoot(resource.path);
            return true;
        }
        if (name == "Camera") {
            if (!data_.root)
                throw kesto::Gluck("game::SceneLoader::OnNode",
                                   "Scene root node doesn't exist when trying to create a camera");
            CameraDefinition camera(*data_.root, data_.camera);
            return provider.ParseObject(camera);
        }
        return false;
    }

private:
    void TryLoadRoot(const std::string& path) {
        // The current name, possibly set by RootName, is kept across the load; an empty one lets
        // the document's name stand.
        const kesto::Atom keep = data_.root->get_name();
        detail::LoadDocument(kesto::FilesystemString(path), "Scene", *data_.root,
                             "game::SceneLoader::tryLoadRoot", "load() failed");
        // The document's own name for its root does not replace "RootName".
        if (!keep.empty())
            data_.root->set_name(keep);
    }

    ScreenDefinition::Data& data_;
};

class ScreenReader : public xml::ObjectANSI {
public:
    explicit ScreenReader(ScreenDefinition::Data& data) : data_(data) {}

    bool OnAttribute(xml::Provider&, std::string_view name, std::string_view value) override {
        if (name != "BackendClass")
            return false;
        data_.backend_class.assign(value);
        return true;
    }

    bool OnNode(xml::Provider& provider, std::string_view name) override {
        if (name == "Scene") {
            if (data_.root)
                return false; // one scene per screen: controls already point into it
            SceneLoader scene(data_);
            return provider.ParseObject(scene);
        }
        if (name == "Controls") {
            // Controls bind to nodes of the scene root, so Scene has to come before Controls in
            // the document.
            if (!data_.root)
                throw kesto::Gluck("game::ScreenDefinition::OnNode",
                                   "Cannot load animations if a root screen node isn't defined");
            controls::ControlCollectionLoader loader(data_.root.get(), data_.controls);
            return provider.ParseObject(loader);
        }
        if (name == "Properties") {
            PropertiesLoader loader(data_.properties);
            return provider.ParseObject(loader);
        }
        return false;
    }

    bool OnEndNode(xml::Provider&) override {
        // Runs after all children, when the Screen element closes; no BackendClass means a screen
        // without a back end, while an unregistered name throws.
        if (data_.backend_class.empty())
            return true;
        data_.backend = data_.backends.Create(data_.backend_class);
        if (!data_.backend)
            throw kesto::Gluck("game::ScreenDefinition::OnEndNode",
                               "Unable to create screen backend class named \"" +
                                   data_.backend_class + "\"");
        return true;
    }

private:
    ScreenDefinition::Data& data_;
};

} // namespace

ScreenDefinition::ScreenDefinition(const ScreenBackendFactory& backends)
    : data_(std::make_unique<Data>(backends)) {}

ScreenDefinition::~ScreenDefinition() = default;

bool ScreenDefinition::Parse(kesto::resource::Resource& stream) {
    // The whole stream is read into memory and parsed from there under the stream's name.
    const std::vector<std::uint8_t> bytes = kesto::resource::read_all(stream);
    return ParseMemory(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       stream.name());
}

bool ScreenDefinition::ParseMemory(std::string_view bytes, const std::string& name) {
    ScreenReader reader(*data_);
    // The root element must be "Screen"; refused or malformed content gives false, with the
    // parser's words in the log.
    return detail::ParseDocument(bytes, "Screen", reader, name);
}

std::unique_ptr<Screen> ScreenDefinition::CreateScreen(Root& host) {
    // root is moved out below, so a second call finds it null and throws.
    if (!data_->root)
        throw kesto::Gluck("game::ScreenDefinition::CreateScreen",
                           "Unable to construct screen without a root node. Maybe you've "
                           "double-called CreateScreen?");
    auto screen = std::make_unique<Screen>(host);
    // Text ids are applied only when the host has a TextService, before the scene moves into the
    // screen.
    if (const TextService* texts = host.GetService<TextService>())
        ApplyTextIds(*data_->root, *texts);
    // Scene first, so pointer input has the camera before controls arrive; back end last, so by
    // the time its site is set, scene and controls are in place.
    screen->SetScene(std::move(data_->root), data_->camera);
    data_->camera = nullptr;
    screen->SetProperties(std::move(data_->properties));
    for (auto& control : data_->controls)
        screen->AddControl(std::move(control));
    data_->controls.clear();
    screen->SetBackend(std::move(data_->backend));
    return screen;
}

std::unique_ptr<Screen> StaticResourceScreenReference::ConstructScreen(Root& host) const {
    // A fresh definition per call, built over the host's back end factory, so each screen comes
    // from its own parse.
    ScreenDefinition definition(host.GetBackendFactory());
    std::unique_ptr<kesto::resource::Resource> stream = kesto::resource::create_resource(path_);
    try {
        // A missing or invalid stream and a refused or malformed document all give the same
        // GluckBadResource naming the file.
        if (!stream || !stream->is_valid() || !definition.Parse(*stream))
            throw kesto::GluckBadResource("game::StaticResourceScreenReference::ConstructScreen",
                                          "load() failed", path_.str());
        return definition.CreateScreen(host);
    } catch (const kesto::GluckBadResource&) {
        throw;
    } catch (const kesto::Gluck& gluck) {
        // The document's own mistakes (a node that is not there, a back end
        // nobody registered) keep their place and text and gain the file.
        throw kesto::GluckBadResource(gluck.where(), gluck.description(), path_.str());
    }
}

} // namespace game
