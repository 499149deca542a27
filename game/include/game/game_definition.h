#pragma once
// The game definition: the root configuration document of the program.
//
//     <Game>
//       <Window Width="1024" Height="768"/>
//       <ScreenFlow><Resource Path="data/flow.xml"/></ScreenFlow>
//       <Strings><Resource Path="data/strings.xml"/></Strings>
//       <Cursor><Resource Path="data/cursor/cursor"/></Cursor>
//       <Debug Activate="false"><Resource Path="data/debug/debug.scene"/></Debug>
//     </Game>
//
// It fixes the design size of the screen, reads the screen flow and the
// strings while it is parsed, and carries the registries through which the
// program plugs in its screen back ends; the program registers them before
// parsing. CreateRoot then turns it into the running host.
//
// Reading is strict (an unknown element or attribute fails the load and its
// name goes to the log). Every error of Load is a GluckBadResource naming a
// file:
//   "Window" without both sizes: ("game::GameDefinition::OnNode",
//     "Screen node in game properties should specify both width and height",
//     definition path);
//   a flow that does not load: ("game::flow::FlowDefinition::OnNode",
//     "load() failed", flow path);
//   strings that do not load: ("game::StringsDefinition::OnNode",
//     "Text service couldn't parse resource", strings path).
// Main thread only.

#include "game/flow/flow.h"
#include "game/root.h"
#include "game/screen.h"
#include "game/service_provider.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/xml/object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace game {

class HostApplication;

class GameDefinition : public kesto::xml::ObjectANSI {
public:
    GameDefinition();
    ~GameDefinition() override;

    // Parses the document at path (root element "Game"). Besides the errors
    // above, a file that cannot be opened or is rejected throws
    // GluckBadResource("TarbellApplication::Initialize", "Failed to load root
    // game resource", path).
    void Load(const kesto::FilesystemString& path);
    // The same over bytes in memory; false when rejected (the errors above
    // still throw).
    bool ParseMemory(std::string_view bytes, const std::string& name = {});

    // Builds the host for the application: its own services, the text
    // services moved in, the registries copied, the flow handed over (the
    // start screen is built now), and the debug overlay when "Activate" is
    // true (GluckBadResource("game::GameDefinition::CreateRoot", "Failed to
    // load" or "Parse failed", debug path) when its scene does not load).
    std::unique_ptr<Root> CreateRoot(HostApplication* application);

    std::uint32_t GetScreenWidth() const { return width_; }
    std::uint32_t GetScreenHeight() const { return height_; }
    const std::string& GetCursorPath() const { return cursor_; }
    const std::string& GetDebugPath() const { return debug_path_; }
    bool IsDebugActive() const { return debug_; }
    flow::FlowDefinition* GetFlowDefinition() const { return flow_.get(); }

    ScreenBackendFactory& GetBackendFactory() { return backends_; }
    flow::SelectorRegistry& GetSelectorRegistry() { return selectors_; }
    flow::TriggerRegistry& GetTriggerRegistry() { return triggers_; }
    ServiceProvider& GetServices() { return services_; }

    // The XML reader's side.
    bool OnNode(kesto::xml::Provider& provider, std::string_view name) override;

private:
    std::uint32_t width_ = 0, height_ = 0;
    std::unique_ptr<flow::FlowDefinition> flow_;
    std::string cursor_;
    std::string debug_path_;
    bool debug_ = false;
    ScreenBackendFactory backends_;
    flow::SelectorRegistry selectors_;
    flow::TriggerRegistry triggers_;
    ServiceProvider services_;
};

} // namespace game
