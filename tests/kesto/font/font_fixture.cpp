/*
 * Sets up and tears down the font tests' shared context. SetUp copies the two DejaVu faces into
 * the scratch folder and installs a picture factory that invents pictures from their names. It
 * also installs a resource manager that searches the scratch folder before the source tree, and
 * adds a null hardware device. TearDown puts both global factories back so later suites see the
 * defaults. The two exception helpers turn a throwing call into a value a test can inspect.
 */
#include "font_fixture.h"

#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"

#include <cstdio>

namespace font_test {

namespace {

// Invents a picture from its name without reading any file. For a name like "fonts/64x32", the
// last path part "64x32" gives a 64 x 32 picture.
class MadeUpPicture : public lib3d::material::PictureSource {
public:
    explicit MadeUpPicture(const std::string& name) {
        const auto slash = name.find_last_of('/');
        const std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
        // sscanf returns 2 only when both numbers are read, so a name such as "score" yields an
        // invalid picture.
        valid_ = std::sscanf(base.c_str(), "%dx%d", &w_, &h_) == 2;
    }
    bool is_ready() override { return true; }
    bool is_valid() const override { return valid_; }
    pictureformat::Picture take_picture() override {
        pictureformat::Picture p;
        p.format = pictureformat::format_bgra;
        // A single level of opaque white BGRA bytes. The size_t cast makes the w*h*4 product wide
        // before multiplying.
        p.levels.push_back({w_, h_, std::vector<std::uint8_t>(std::size_t(w_) * h_ * 4, 0xff)});
        return p;
    }

private:
    int w_ = 0, h_ = 0;
    bool valid_ = false;
};

} // namespace

std::string read_bytes(const std::string& path) {
    return tarbell::test::read_file(path);
}

void FontTest::SetUpTestSuite() {
    lib3d::node::register_engine_node_types();
}

void FontTest::SetUp() {
    write("data/fonts/dejavusans.ttf", read_bytes(TARBELL_DEJAVU_DIR "/DejaVuSans.ttf"));
    write("data/fonts/dejavusans-bold.ttf", read_bytes(TARBELL_DEJAVU_DIR "/DejaVuSans-Bold.ttf"));
    lib3d::material::set_picture_factory([](const FilesystemString& name) {
        return std::unique_ptr<lib3d::material::PictureSource>(new MadeUpPicture(name.str()));
    });
    const std::string scratch = folder_.str(), source = TARBELL_SOURCE_DIR;
    // The lambda captures the folder paths as strings, so every manager it creates uses the same
    // two sources.
    resource::install_manager_factory([scratch, source] {
        auto m = std::make_unique<resource::Manager>();
        m->add_source(resource::make_folder_source(FilesystemString(scratch, false)));
        m->add_source(resource::make_folder_source(FilesystemString(source, false)));
        return m;
    });
    // add returns the device it stored as the base type; the cast is valid because a NullHardware
    // was just added.
    hardware_ = &static_cast<lib3d::hard::null::NullHardware&>(
        hardwares_.manager().add(std::make_unique<lib3d::hard::null::NullHardware>()));
}

// Loaded nodes are removed first, then both global factories are reset so the next test starts
// from the engine's defaults.
void FontTest::TearDown() {
    root_.clear_children();
    lib3d::material::set_picture_factory({});
    resource::install_manager_factory(&resource::default_manager);
}

// Catches only GluckBadResource; any other exception propagates and fails the test. If nothing is
// thrown, it records a failure and returns an empty exception so the caller's checks still run.
GluckBadResource FontTest::bad_resource(const std::function<void()>& call) {
    try {
        call();
    } catch (const GluckBadResource& e) {
        return e;
    }
    ADD_FAILURE() << "no GluckBadResource";
    return GluckBadResource("", "", "");
}

// Catches any Gluck and returns it as the base type, so derived details such as the resource name
// are lost.
Gluck FontTest::gluck(const std::function<void()>& call) {
    try {
        call();
    } catch (const Gluck& e) {
        return e;
    }
    ADD_FAILURE() << "no Gluck";
    return Gluck("", "");
}

lib3d::node::Node* FontTest::load_scene(std::string_view xml) {
    // "test.scene" is the name the loader gets for this text, and the new node "Loaded" is created
    // under the root.
    return lib3d::node::create_from_memory(Atom("Loaded"), &root_, xml, "test.scene");
}

} // namespace font_test
