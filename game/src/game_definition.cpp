/*
 * Reads the root "Game" document, one child element at a time through OnNode, into a window size,
 * a flow definition, a text service, a cursor path and debug settings. Any element OnNode does not
 * know fails the read. CreateRoot then moves the services, registries and flow manager into a new
 * Root. When debug is on, it also loads a scene for a debug overlay. Load reports every failure as
 * a GluckBadResource that names the file.
 */
#include "game/game_definition.h"

#include "game/screen_manager.h"
#include "game/text_service.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/stream_resource.h"
#include "load.h"
#include "resource_element.h"

namespace game {

namespace {

namespace xml = kesto::xml;

struct WindowDef {
    std::uint32_t width = 0, height = 0;
};

const xml::Fields<WindowDef>& window_fields() {
    static const xml::Fields<WindowDef> table =
        xml::Fields<WindowDef>()
            .attribute("Width", &WindowDef::width)
            .attribute("Height", &WindowDef::height)
            .on_end([](WindowDef& w, xml::Provider&) {
                // A missing or zero dimension throws instead of returning false, so the message
                // reaches the caller of Load.
                if (w.width == 0 || w.height == 0)
                    throw kesto::Gluck(
                        "game::GameDefinition::OnNode",
                        "Screen node in game properties should specify both width and height");
                return true;
            });
    return table;
}

struct DebugDef {
    bool activate = false;
    detail::ResourceDef resource;
};

const xml::Fields<DebugDef>& debug_fields() {
    static const xml::Fields<DebugDef> table =
        xml::Fields<DebugDef>()
            .attribute("Activate", &DebugDef::activate)
            .child("Resource", &DebugDef::resource, detail::resource_fields());
    return table;
}

} // namespace

GameDefinition::GameDefinition() = default;
GameDefinition::~GameDefinition() = default;

// Each recognised element replaces what an earlier one of the same name set.
bool GameDefinition::OnNode(xml::Provider& provider, std::string_view name) {
    if (name == "Window") {
        WindowDef window;
        if (!xml::read_table(provider, window, window_fields()))
            return false;
        width_ = window.width;
        height_ = window.height;
        return true;
    }
    if (name == "ScreenFlow") {
        detail::ResourceHolder holder;
        if (!xml::read_table(provider, holder, detail::resource_holder_fields()))
            return false;
        flow_ = std::make_unique<flow::FlowDefinition>();
        try {
            // The flow document is loaded at once and may throw, for example a GluckBadResource
            // naming the flow's path.
            flow_->Load(kesto::FilesystemString(holder.resource.path));
        } catch (...) {
            // No half-loaded flow stays behind when the load fails.
            flow_.reset();
            throw;
        }
        return true;
    }
    if (name == "Strings") {
        detail::ResourceHolder holder;
        if (!xml::read_table(provider, holder, detail::resource_holder_fields()))
            return false;
        // The text service is loaded at once and added to the services that CreateRoot later hands
        // to the root.
        services_.AddService<TextService>(
            LoadTextService(kesto::FilesystemString(holder.resource.path)));
        return true;
    }
    if (name == "Cursor") {
        detail::ResourceHolder holder;
        if (!xml::read_table(provider, holder, detail::resource_holder_fields()))
            return false;
        // Only the path is stored; nothing is loaded here.
        cursor_ = holder.resource.path;
        return true;
    }
    if (name == "Debug") {
        DebugDef debug;
        if (!xml::read_table(provider, debug, debug_fields()))
            return false;
        debug_ = debug.activate;
        // The resource is read only in CreateRoot, and only when Activate was true.
        debug_path_ = debug.resource.path;
        return true;
    }
    return false;
}

void GameDefinition::Load(const kesto::FilesystemString& path) {
    try {
        detail::LoadDocument(path, "Game", *this, "TarbellApplication::Initialize",
                             "Failed to load root game resource");
    } catch (const kesto::GluckBadResource&) {
        throw;
    } catch (const kesto::Gluck& gluck) {
        // A mistake inside the definition keeps its place and text and
        // gains the file's name.
        throw kesto::GluckBadResource(gluck.where(), gluck.description(), path.str());
    }
}

bool GameDefinition::ParseMemory(std::string_view bytes, const std::string& name) {
    // Unlike Load, errors here are left to ParseDocument's own handling.
    return detail::ParseDocument(bytes, "Game", *this, name);
}

std::unique_ptr<Root> GameDefinition::CreateRoot(HostApplication* application) {
    auto root = std::make_unique<Root>(application);
    // The services move to the root, so a second CreateRoot would find them gone.
    root->GetServiceProvider().MoveFrom(services_);
    root->SetRegistries(backends_, selectors_, triggers_);
    if (flow_)
        root->SetFlow(flow_->TakeManager());
    if (debug_) {
        const kesto::FilesystemString path(debug_path_);
        std::unique_ptr<kesto::resource::Resource> stream = kesto::resource::create_resource(path);
        // A missing or invalid debug resource is an error only when debug is active.
        if (!stream || !stream->is_valid())
            throw kesto::GluckBadResource("game::GameDefinition::CreateRoot", "Failed to load",
                                          path.str());
        auto scene = std::make_unique<kesto::lib3d::node::RootNode>(kesto::Atom("Loading::Root"));
        bool parsed = false;
        try {
            xml::StreamResource reader(std::move(stream));
            xml::Root wrapper(*scene, "Scene");
            // The loaded document's root element must be "Scene", read into the new root node.
            parsed = reader.ParseObject(wrapper);
        } catch (const kesto::GluckBadResource&) {
            throw;
        } catch (const kesto::Gluck&) {
            // Malformed XML is reported below as "Parse failed" with the path, and a bad-resource
            // error passes on as it is.
            parsed = false;
        }
        if (!parsed)
            throw kesto::GluckBadResource("game::GameDefinition::CreateRoot", "Parse failed",
                                          path.str());
        // The name is set again after parsing, so the document cannot replace it.
        scene->set_name(kesto::Atom("Loading::Root"));
        auto overlay = std::make_unique<DebugOverlay>(std::move(scene));
        // The overlay names the current entry if the screen manager already has one.
        if (const flow::EntryDefinition* entry = root->GetScreenManager().GetCurrentEntry())
            overlay->SetEntryName(entry->GetName());
        root->SetDebugOverlay(std::move(overlay));
    }
    return root;
}

} // namespace game
