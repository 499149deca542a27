// The screen framework's documents over arbitrary bytes. The first byte
// picks the reader: a flow document (then walked through every exit of
// every entry), a strings document, a screen document (then built, clicked
// at and updated), or a game definition (then turned into a running host).
// The only other files are a small flow, strings and screen document, so a
// run never touches the disk.

#include "game/controls/control.h"
#include "game/flow/flow.h"
#include "game/game_definition.h"
#include "game/input/pointing.h"
#include "game/plain_screen.h"
#include "game/root.h"
#include "game/screen.h"
#include "game/screen_manager.h"
#include "game/services.h"
#include "game/text_service.h"
#include "kesto/gluck.h"
#include "kesto/input/input.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/logs/log.h"
#include "kesto/resource/resource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace kesto;

// Serves exactly three in-memory documents, matched by exact name: a flow whose entry "A" shows
// "data/a.screen", a strings document, and that screen with the "Plain" back-end class. Any other
// name returns nullptr, so a fuzzed reference to another file fails to open instead of reaching
// the disk.
class FixedFiles : public resource::Source {
public:
    std::unique_ptr<resource::Resource> open(const FilesystemString& name) override {
        std::string_view text;
        if (name.str() == "data/flow.xml")
            text =
                R"(<Flow Start="A"><Entry Name="A"><Screen><Resource Path="data/a.screen"/></Screen>
                      <Exit Name="Next" Entry="B"/><Exit Name="Back" Entry="#Pop"/></Entry>
                      <Entry Name="B"><Exit Name="Next" Entry="$A"/></Entry></Flow>)";
        else if (name.str() == "data/strings.xml")
            text =
                R"(<Chapter Name="default"><Section Name="default"><Phrase Name="t" Value="T"/></Section></Chapter>)";
        else if (name.str() == "data/a.screen")
            text = R"(<Screen BackendClass="Plain"><Scene><Camera><CameraParallel/></Camera></Scene>
                      <Controls><Button Name="ButtonBack"/></Controls></Screen>)";
        else
            return nullptr;
        // The views point at string literals, so the bytes are copied into the resource's own
        // vector.
        return std::make_unique<resource::MemoryResource>(
            std::vector<std::uint8_t>(text.begin(), text.end()), name.str());
    }
};

// A host with no overrides, only passed to CreateRoot.
class Host : public game::HostApplication {};

// Built once per process, as a static in the entry point, so the log echo, engine node types and
// manager factory are set up once and shared by every input.
struct World {
    World() {
        logs::log().set_echo(false);
        lib3d::node::register_engine_node_types();
        // Installed before any document is read, so every resource manager made afterwards holds
        // only FixedFiles.
        resource::install_manager_factory([] {
            auto m = std::make_unique<resource::Manager>();
            m->add_source(std::make_unique<FixedFiles>());
            return m;
        });
        // The mouse positions used by Poke and Screen are pixels of this 1024 x 768 window.
        mouse.set_window_size(1024, 768);
    }
    logs::LogCreator log;
    input::Manager::Creator input;
    input::Mouse mouse;
    Host host;
};

void Register(game::ScreenBackendFactory& factory) {
    factory.RegisterBackendCreator("Plain", game::PlainScreenBackend::Creator());
}

// The three rounds click at (100, 700), (400, 450) and (700, 200) and take the exits "Next",
// "Back" and "Next", with one 0.05 update after each.
void Poke(World& world, game::Root& root) {
    // Click in a few places, take exits, let the frames run.
    for (int i = 0; i < 3; ++i) {
        world.mouse.move(100 + 300 * i, 700 - 250 * i);
        world.mouse.button(0, true);
        world.mouse.button(0, false);
        // Dispatch delivers the press and release before the exit is taken and the frame runs.
        world.input.manager().Dispatch();
        root.GetScreenManager().Exit(i == 1 ? "Back" : "Next");
        root.Update(0.05);
    }
}

// Up to 16 steps, so a flow whose exits loop still ends.
void Flow(std::string_view bytes) {
    game::flow::FlowDefinition definition;
    if (!definition.ParseMemory(bytes, "fuzz.flow"))
        return;
    std::unique_ptr<game::flow::Manager> flow = definition.TakeManager();
    game::flow::EntryDefinition* current = flow->Start();
    for (int step = 0; step < 16 && current; ++step) {
        const auto& exits = current->GetExits();
        if (exits.empty())
            break;
        game::flow::EntryDefinition* next =
            flow->TakeExit(current, exits[step % exits.size()].name);
        // A null result keeps the current entry, so the next step tries another of its exits.
        current = next ? next : current;
    }
}

// A fixed game definition builds the root from the fixed flow, then the fuzzed bytes are read as a
// screen against the root's back-end factory, built, and clicked at (0, 0), (200, 300) and (400,
// 600) with the button down, up and down.
void Screen(World& world, std::string_view bytes) {
    game::GameDefinition definition;
    Register(definition.GetBackendFactory());
    if (!definition.ParseMemory(
            R"(<Game><ScreenFlow><Resource Path="data/flow.xml"/></ScreenFlow></Game>)"))
        return;
    std::unique_ptr<game::Root> root = definition.CreateRoot(&world.host);
    game::ScreenDefinition screen_definition(root->GetBackendFactory());
    if (!screen_definition.ParseMemory(bytes, "fuzz.screen"))
        return;
    std::unique_ptr<game::Screen> screen = screen_definition.CreateScreen(*root);
    screen->EnablePointerInput(true);
    for (int i = 0; i < 3; ++i) {
        world.mouse.move(200 * i, 300 * i);
        world.mouse.button(0, i != 1);
        world.input.manager().Dispatch();
        screen->Update(0.05);
    }
}

// The fuzzed bytes are read as a whole game definition, and the resulting host is clicked and
// updated by Poke.
void Game(World& world, std::string_view bytes) {
    game::GameDefinition definition;
    Register(definition.GetBackendFactory());
    if (!definition.ParseMemory(bytes, "fuzz.game"))
        return;
    std::unique_ptr<game::Root> root = definition.CreateRoot(&world.host);
    Poke(world, *root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    // An empty input has no selector byte, so it is returned from before data[0] is read.
    if (size == 0)
        return 0;
    // Everything after the selector byte; a one-byte input gives an empty view.
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        // 0 selects the flow reader, 1 strings, 2 a screen and 3 a game definition; a first byte
        // of 7 gives 3, the game path.
        switch (data[0] % 4) {
        case 0:
            Flow(bytes);
            break;
        case 1: {
            game::TextServiceImpl texts;
            // "t" is looked up only after a successful parse.
            if (texts.ParseMemory(bytes, "fuzz.xml"))
                texts.Lookup(Atom("t"));
            break;
        }
        case 2:
            Screen(world, bytes);
            break;
        default:
            Game(world, bytes);
            break;
        }
    } catch (const Gluck&) {
        // Bad documents are errors with a place and a text, never crashes.
    }
    return 0;
}
