// Tutorial files and hint box scenes over arbitrary bytes. The first byte
// picks the reader: a tutorial file (then its triggers are offered a few
// events), or a scene holding the hint node types. The frame atlas is
// written once into a scratch folder and every picture is a flat one, so
// the boxes are laid out for real.

#include "kesto/gluck.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"
#include "tutorial/trigger.h"
#include "tutorial/tutorial_file.h"
#include "tutorial/tutorial_nodes.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// Always ready and valid, so every frame the hint boxes ask for gets a texture without image
// files: 4 x 4 BGRA pixels, 64 bytes of 0xff.
class FlatPicture : public kesto::lib3d::material::PictureSource {
public:
    bool is_ready() override { return true; }
    bool is_valid() const override { return true; }
    kesto::pictureformat::Picture take_picture() override {
        kesto::pictureformat::Picture p;
        p.format = kesto::pictureformat::format_bgra;
        p.levels.push_back({4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 0xff)});
        return p;
    }
};

// Writes the atlas into a fixed folder under the system temp directory, then points the resource
// manager and the picture factory at it. Every frame starts at 0,0, so the frames differ only in
// size.
void ServeFrameAtlas() {
    namespace fs = std::filesystem;
    // The same folder name is used on every run. create_directories does nothing when the folder
    // already exists, and the atlas is written again each time.
    const fs::path folder = fs::temp_directory_path() / "tarbell-fuzz-tutorial";
    fs::create_directories(folder / "data/tutorials");
    // The temporary ofstream is flushed and closed at the end of this statement, before the
    // manager factory that reads the folder is installed.
    std::ofstream(folder / "data/tutorials/frame.atlas")
        << R"(<Atlas TextureSrc="data/tutorials/frame">
      <Frame Name="cornerLT" X="0" Y="0" Width="24" Height="24"/>
      <Frame Name="cornerRT" X="0" Y="0" Width="24" Height="24"/>
      <Frame Name="cornerLB" X="0" Y="0" Width="24" Height="24"/>
      <Frame Name="cornerRB" X="0" Y="0" Width="24" Height="24"/>
      <Frame Name="sideT" X="0" Y="0" Width="16" Height="24"/>
      <Frame Name="sideB" X="0" Y="0" Width="16" Height="24"/>
      <Frame Name="sideL" X="0" Y="0" Width="24" Height="16"/>
      <Frame Name="sideR" X="0" Y="0" Width="24" Height="16"/>
      <Frame Name="fill" X="0" Y="0" Width="16" Height="16"/>
      <Frame Name="arrowB" X="0" Y="0" Width="40" Height="28"/>
      <Frame Name="arrowL" X="0" Y="0" Width="28" Height="40"/>
    </Atlas>)";
    const std::string root = folder.string();
    // The root path is captured by value, so the factory holds its own copy of the string.
    kesto::resource::install_manager_factory([root] {
        auto m = std::make_unique<kesto::resource::Manager>();
        m->add_source(kesto::resource::make_folder_source(kesto::FilesystemString(root, false)));
        return m;
    });
    kesto::lib3d::material::set_picture_factory([](const kesto::FilesystemString&) {
        return std::unique_ptr<kesto::lib3d::material::PictureSource>(new FlatPicture);
    });
}

// Gives each present trigger of each hint a fresh Trigger, so step counts start at zero. Each one
// is offered four events in order: the level start, a tap collecting a colour 2 monster, a tap
// creating a monster from 7 gathered shapes, and the level end with 3 mana. The results are
// ignored; only the matching code runs.
void Offer(const tarbell::TutorialDef& def) {
    tarbell::TutorialEvent events[] = {
        {},
        {.tapsMade = 1, .hasTap = true, .monstersCollected = 1, .firstRemovedColour = 2},
        {.tapsMade = 2, .hasTap = true, .monstersCreated = 1, .shapesGathered = 7},
        {.tapsMade = 3, .levelEnded = true, .hasMana = true, .mana = 3},
    };
    // show and hide are optional triggers; an absent one is skipped.
    for (const tarbell::HintDef& hint : def.hints)
        for (const auto& trigger : {hint.show, hint.hide})
            if (trigger) {
                tarbell::Trigger live(*trigger);
                for (const auto& event : events)
                    live.Matches(event);
            }
}

} // namespace

// The fuzzer entry point. It always returns 0, and input is rejected only by the exceptions caught
// below.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A function-local static is initialised once per process, so node type registration and the
    // scratch folder happen before the first input and never again.
    static const bool registered = [] {
        kesto::lib3d::node::register_engine_node_types();
        tarbell::RegisterTutorialNodeTypes();
        ServeFrameAtlas();
        return true;
    }();
    (void)registered;
    // An empty input has no selector byte to read.
    if (size == 0)
        return 0;
    // The bytes after the selector are the file text and may be empty.
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        // An even first byte parses a tutorial and offers its triggers events. An odd byte builds
        // a scene under a local root named Hint, which is destroyed at the end of the branch.
        if (data[0] % 2 == 0) {
            Offer(tarbell::ParseTutorial(bytes, "fuzz.tutorial"));
        } else {
            kesto::lib3d::node::RootNode root;
            kesto::lib3d::node::create_from_memory(kesto::Atom("Hint"), &root, bytes, "fuzz.scene");
        }
    } catch (const kesto::Gluck&) {
        // Bad files are errors naming the file, never crashes.
    }
    return 0;
}
