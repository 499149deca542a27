/*
 * Tests loading node trees from XML and saving them back. A Scene root element fills the node that
 * was passed in, while a type element becomes that node's only child. Unknown element or attribute
 * names, malformed values, broken XML, missing files and self-including scene files are checked to
 * raise GluckBadResource and to log the offending name. External Children and Animation files are
 * also checked to load and bind. The fixture registers Image before each test and captures the
 * log, so that tests can look for reported names.
 */
#include "probe_node.h"

#include "kesto/gluck.h"
#include "kesto/xml/saver.h"
#include "kesto/xml/stream_resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace kesto::lib3d::node;
using kesto::Atom;
using kesto::Vector3f;

class NodeXmlTest : public ::testing::Test {
protected:
    // Without this registration, Image elements would be rejected as unknown names.
    void SetUp() override { register_node_type(Atom("Image"), &Image::create); }

    // Loads a document the way create_from_resource does, from memory.
    std::unique_ptr<Node> load(std::string_view xml, const char* name = "test.scene") {
        // A null parent leaves the caller as owner. The name given here is the resource that
        // errors report.
        return std::unique_ptr<Node>(create_from_memory(Atom("loaded"), nullptr, xml, name));
    }
    bool logged(const std::string& line) const {
        // Checks for a whole logged line that equals the given text, not a substring of one.
        auto lines = log_.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    tarbell::test::LogCapture log_;
};

TEST_F(NodeXmlTest, SceneRootFillsTheNodeItself) {
    // Attribute syntax varies: Rotation takes commas, Visibility takes "false" and AnimationLooped
    // takes "0". Opacity 0.5 hides A and 0.51 keeps B visible, the same threshold as in the
    // setter.
    auto node = load(R"(<?xml version="1.0"?>
<Scene Name="Top" Position="1 2 3" Rotation="0,0,1" Scale="2 2 2" Visibility="false"
       Target="Camera" TopVector="0 1 0" AnimationLooped="0">
  <Node Name="A" Opacity="0.5"><Image Name="A1"/></Node>
  <Image Name="B" Opacity="0.51">
    <Scene Position="4 5 6"><Node Name="B1"/></Scene>
  </Image>
</Scene>)");
    EXPECT_EQ(node->get_name(), Atom("Top"));
    EXPECT_EQ(node->get_position(), (Vector3f{1, 2, 3}));
    EXPECT_EQ(node->get_rotation(), (Vector3f{0, 0, 1}));
    EXPECT_FALSE(node->is_visible());
    EXPECT_EQ(node->get_target(), "Camera");
    EXPECT_EQ(node->get_top_vector(), (Vector3f{0, 1, 0}));
    EXPECT_FALSE(node->is_animation_looped());
    ASSERT_EQ(node->child_count(), 2u);
    Node* a = node->child(0);
    Node* b = node->child(1);
    EXPECT_EQ(a->get_type(), Atom("Node"));
    EXPECT_FALSE(a->is_visible());
    EXPECT_EQ(a->child(0)->get_type(), Atom("Image"));
    EXPECT_TRUE(b->is_visible());
    // A nested Scene element adds to the node that encloses it.
    EXPECT_EQ(b->get_position(), (Vector3f{4, 5, 6}));
    EXPECT_EQ(b->child(0)->get_name(), Atom("B1"));
}

TEST_F(NodeXmlTest, TypeRootBecomesTheOnlyChild) {
    auto node = load(R"(<Image Name="Pic" Position="3 0 0"/>)");
    // A type element leaves the loaded node with the name passed in, not the element's Name.
    EXPECT_EQ(node->get_name(), Atom("loaded"));
    ASSERT_EQ(node->child_count(), 1u);
    EXPECT_EQ(node->child(0)->get_type(), Atom("Image"));
    EXPECT_EQ(node->child(0)->get_name(), Atom("Pic"));
}

TEST_F(NodeXmlTest, RejectedNamesFailTheLoadAndAreLogged) {
    struct Case {
        const char* xml;
        const char* logged;
    };
    // The cases cover a misspelled element, an unknown attribute, a Position with two components,
    // a non-boolean Visibility and a Children file that does not exist.
    const Case cases[] = {
        {R"(<Scene><Imag Name="x"/></Scene>)", "Imag"},
        {R"(<Scene><Node Colour="1 0 0"/></Scene>)", "Colour"},
        {R"(<Scene Position="1 2"/>)", "Position"},
        {R"(<Scene Visibility="yes"/>)", "Visibility"},
        {R"(<Scene Children="data/none.scene"/>)", "Children"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        log_.clear();
        try {
            load(c.xml, "bad.scene");
            ADD_FAILURE() << "accepted";
        } catch (const kesto::GluckBadResource& error) {
            // Loading from memory still reports create_from_resource as the place, with the name
            // passed to load as the resource.
            EXPECT_EQ(error.where(), "kesto::lib3d::node::create_from_resource");
            EXPECT_EQ(error.description(), "error parsing resource");
            EXPECT_EQ(error.resource(), "bad.scene");
        }
        EXPECT_TRUE(logged(c.logged)) << log_.text();
    }
}

TEST_F(NodeXmlTest, MalformedXmlIsABadResourceToo) {
    EXPECT_THROW(load("<Scene><Node></Scene>", "broken.scene"), kesto::GluckBadResource);
}

TEST_F(NodeXmlTest, FilesForChildrenAndAnimationAndFailuresUnderAParent) {
    tarbell::test::TempDir app, home;
    tarbell::test::PathScope scope(app.path(), home.path());
    app.write("data/kids.scene", R"(<Scene><Image Name="K1"/><Image Name="K2"/></Scene>)");
    app.write("data/blink.anim", R"(<Animation>
  <double><PrimitiveAnimation Target="K2" Param="Transparency">
    <Envelope><Keys><Key Time="0" Value="0.75"/></Keys></Envelope>
  </PrimitiveAnimation></double>
  <Commands><Command Target="K1"><Execute Time="0" Name="Open"/></Command></Commands>
</Animation>)");
    app.write("data/main.scene", R"(<Scene><Node Name="Holder" Children="Data/Kids.scene" Animation="data/blink.anim"/></Scene>)");
    app.write("data/bad_child.scene", R"(<Scene><Node Children="data/broken.scene"/></Scene>)");
    app.write("data/broken.scene", R"(<Scene><Nope/></Scene>)");

    Node parent(Atom("parent"));
    Node* loaded = create_from_resource(Atom("Main"), &parent, "data/main.scene");
    EXPECT_EQ(parent.child(0), loaded);
    EXPECT_EQ(loaded->get_name(), Atom("Main"));
    Node* holder = loaded->find_node(Atom("Holder"), false);
    ASSERT_NE(holder, nullptr);
    // The file was written in lowercase, yet this mixed-case path loads it. The node keeps the
    // path as spelled.
    EXPECT_EQ(holder->get_children_file(), "Data/Kids.scene");
    ASSERT_EQ(holder->child_count(), 2u);
    ASSERT_NE(holder->get_animation(), nullptr);
    EXPECT_TRUE(holder->get_animation()->is_bound());
    // The animation is bound on load: the key at time 0 sets K2 to 0.75, and the command at time 0
    // runs the Open sequence on K1.
    EXPECT_DOUBLE_EQ(static_cast<Image*>(holder->child(1))->transparency, 0.75);
    EXPECT_EQ(static_cast<Image*>(holder->child(0))->sequences, (std::vector<std::string>{"Open"}));

    log_.clear();
    EXPECT_THROW(create_from_resource(Atom("x"), &parent, "data/bad_child.scene"), kesto::GluckBadResource);
    // A failure inside a nested Children file removes the partly built node, so the parent keeps
    // only its first child.
    EXPECT_EQ(parent.child_count(), 1u); // the failed node is gone
    EXPECT_TRUE(logged("Nope"));
    EXPECT_TRUE(logged("Children"));
    // The log names the bad element, the attribute that pulled in the file, and that file's path.
    EXPECT_NE(log_.text().find("data/broken.scene"), std::string::npos);

    try {
        create_from_resource(Atom("x"), nullptr, "data/absent.scene");
        ADD_FAILURE();
    } catch (const kesto::GluckBadResource& error) {
        EXPECT_EQ(error.resource(), "data/absent.scene");
    }
}

TEST_F(NodeXmlTest, SceneFilesThatIncludeThemselvesFailInsteadOfRecursing) {
    tarbell::test::TempDir app, home;
    tarbell::test::PathScope scope(app.path(), home.path());
    app.write("data/loop.scene", R"(<Scene Children="data/loop.scene"/>)");
    app.write("data/ping.scene", R"(<Scene><Node Children="data/pong.scene"/></Scene>)");
    app.write("data/pong.scene", R"(<Scene><Node Children="data/ping.scene"/></Scene>)");
    // Both a file that names itself directly and a two-file cycle (ping to pong to ping) must be
    // caught.
    for (const char* file : {"data/loop.scene", "data/ping.scene"}) {
        SCOPED_TRACE(file);
        log_.clear();
        EXPECT_THROW(create_from_resource(Atom("x"), nullptr, file), kesto::GluckBadResource);
        EXPECT_NE(log_.text().find("includes itself"), std::string::npos);
    }
}

TEST_F(NodeXmlTest, SavingWritesOnlyWhatDiffersFromDefaults) {
    auto node = load(R"(<Scene Name="Top"><Node Name="A" Position="1 2 3" Visibility="0"/><Image Name="B"/></Scene>)");
    std::string out;
    kesto::xml::Saver saver(out);
    saver.SaveDocument("Scene", *node);
    // Defaults are omitted: B writes only Name, and A writes Visibility ahead of Name and
    // Position.
    EXPECT_EQ(out, "<?xml version=\"1.0\"?>\n\n"
                   "<Scene Name=\"Top\">\n"
                   "\t<Node Visibility=\"false\" Name=\"A\" Position=\"1 2 3\"/>\n"
                   "\t<Image Name=\"B\"/>\n"
                   "</Scene>\n");
    // What was written reads back the same.
    auto again = load(out);
    EXPECT_EQ(again->child(0)->get_position(), (Vector3f{1, 2, 3}));
    EXPECT_FALSE(again->child(0)->is_visible());
}

} // namespace
