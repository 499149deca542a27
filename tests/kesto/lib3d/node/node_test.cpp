/*
 * Unit tests for the scene node: defaults and name-keyed attributes, the world-changed flag, local
 * and world matrix composition, visibility pruning during render traversal, lookup, reparenting,
 * detaching and destruction, the type registry, cloning with animation, Soul-driven animation and
 * visitor dispatch. Children are created with new under a parent and never deleted by the tests,
 * so the tree owns them. render_to_list refreshes world matrices and appends each drawn name to
 * RenderList::drawn. Image is the probe type used wherever a second node type is needed.
 */
#include "probe_node.h"

#include "kesto/animate/soul.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using namespace kesto::lib3d::node;
using kesto::Atom;
using kesto::Matrix4;
using kesto::Vector3f;
using kesto::lib3d::hard::RenderList;

// Compares component-wise with a tolerance because turns by kPi/2 leave rounding residue, for
// example a cosine that is near zero but not exactly zero.
void expect_near(const Vector3f& a, const Vector3f& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Passing the parent to the constructor attaches the Image, so the returned raw pointer stays
// valid as long as the parent lives.
Image* image(Node* parent, const char* name) { return new Image(Atom(name), parent); }

TEST(NodeTest, DefaultsAndAttributesByName) {
    Node node(Atom("n"));
    EXPECT_EQ(node.get_type(), Atom("Node"));
    EXPECT_EQ(node.get_scale(), (Vector3f{1, 1, 1}));
    EXPECT_EQ(node.get_top_vector(), (Vector3f{0, 0, 1}));
    EXPECT_TRUE(node.is_visible());

    EXPECT_TRUE(node.set_attribute(Atom("Position"), Vector3f{1, 2, 3}));
    EXPECT_TRUE(node.set_attribute(Atom("Rotation"), Vector3f{0, 0, 0.5f}));
    EXPECT_TRUE(node.set_attribute(Atom("Scale"), Vector3f{2, 2, 2}));
    Vector3f v;
    ASSERT_TRUE(node.get_attribute(Atom("Rotation"), v));
    EXPECT_EQ(v, (Vector3f{0, 0, 0.5f}));
    // A plain Node handles only the transform and visibility names, so colour, source and text
    // setters report false, and it has no sequences to play.
    EXPECT_FALSE(node.set_attribute(Atom("Colour"), Vector3f{}));
    EXPECT_FALSE(node.set_attribute(Atom("Src"), kesto::FilesystemString("a.png")));
    EXPECT_FALSE(node.set_attribute(Atom("Text"), kesto::WideString(u"x")));
    EXPECT_FALSE(node.play_sequence(Atom("Walk")));

    struct Case {
        const char* name;
        double value;
        bool handled;
        bool visible;
    };
    // Opacity is handled yet reported as unhandled, and it only shows the node above 0.5: 0.5
    // hides it and 0.51 shows it. Visibility reports handled and treats 0.5 as hidden and 0.6 as
    // shown.
    const Case cases[] = {
        {"Opacity", 0.5, false, false},   {"Opacity", 0.51, false, true},
        {"Visibility", 0.5, true, false}, {"Visibility", 0.6, true, true},
        {"Visibility", 0.0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        // Starting from the opposite state proves that each setter actually changed visibility,
        // rather than leaving it as it was.
        node.set_visible(!c.visible);
        EXPECT_EQ(node.set_attribute(Atom(c.name), c.value), c.handled);
        EXPECT_EQ(node.is_visible(), c.visible);
        double read = -1;
        ASSERT_TRUE(node.get_attribute(Atom("Visibility"), read));
        // Visibility reads back as exactly 1.0 or 0.0, whatever value was written.
        EXPECT_EQ(read, c.visible ? 1.0 : 0.0);
    }
    double d;
    // Opacity can be written but never read back.
    EXPECT_FALSE(node.get_attribute(Atom("Opacity"), d));
}

TEST(NodeTest, SettingTheSameValueRaisesNoFlag) {
    Node root;
    Node* n = new Node(Atom("n"), &root);
    RenderList list;
    // A traversal clears the world-changed flag, so the asserts that follow see only changes made
    // after it.
    root.render_to_list(list, nullptr);
    ASSERT_FALSE(n->is_world_changed());
    n->set_position(n->get_position());
    n->set_attribute(Atom("Scale"), Vector3f{1, 1, 1});
    EXPECT_FALSE(n->is_world_changed());
    n->set_position({1, 0, 0});
    EXPECT_TRUE(n->is_world_changed());
}

TEST(NodeTest, LocalMatrixIsRotationTimesScaleWithTranslation) {
    Node n;
    n.set_position({10, 20, 30});
    n.set_rotation({0, 0, kesto::kPi / 2});
    n.set_scale({2, 3, 4});
    // The order matters because the scale is not uniform. Scaling first maps (1,0,0) to (2,0,0),
    // which the turn makes (0,2,0). Turning first would give (0,1,0) and then (0,3,0).
    const Matrix4& m = n.get_local_matrix();
    // x axis scaled by 2 and turned onto y; y axis scaled by 3 and turned onto -x.
    expect_near(m.transform_vector({1, 0, 0}), {0, 2, 0});
    expect_near(m.transform_vector({0, 1, 0}), {-3, 0, 0});
    expect_near(m.get_translation(), {10, 20, 30});
}

// A move alone refreshes only the translation of the cached local matrix;
// after any mix of moves, turns and scalings the matrix must still be the
// full composition, bit for bit.
TEST(NodeTest, LocalMatrixAfterMovesTurnsAndScalingsEqualsTheFullComposition) {
    Node n;
    // These mirror the expected transform so that compose can rebuild the reference matrix after
    // every step.
    Vector3f position{0, 0, 0}, rotation{0, 0, 0}, scale{1, 1, 1};
    const struct {
        char what; // 'p'osition, 'r'otation, 's'cale
        Vector3f value;
    } steps[] = {
        {'p', {10, 20, 30}}, {'r', {0.1f, -0.2f, 0.3f}}, {'p', {-5, 7.5f, 1}}, {'p', {-5, 8.5f, 1}},
        {'s', {2, 3, 4}},    {'p', {0.25f, 0, -3}},      {'r', {0, 0, 1.5f}},  {'s', {1, 1, 1}},
        {'p', {1e6f, -1e-6f, 0}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const auto& step = steps[i];
        if (step.what == 'p')
            n.set_position(position = step.value);
        else if (step.what == 'r')
            n.set_rotation(rotation = step.value);
        else
            n.set_scale(scale = step.value);
        const Matrix4 want = Matrix4::compose(position, rotation, scale);
        // memcmp requires bitwise equality, so a tolerance cannot hide an incremental update that
        // rounds differently from compose.
        EXPECT_EQ(std::memcmp(&n.get_local_matrix(), &want, sizeof want), 0);
    }
}

TEST(NodeTest, WorldMatricesComposeAndAbsoluteIgnoresAncestors) {
    RootNode root;
    Node* parent = image(&root, "parent");
    parent->set_position({100, 0, 0});
    parent->set_scale({2, 2, 2});
    Node* child = image(parent, "child");
    child->set_position({10, 5, 0});
    Node* absolute = image(parent, "absolute");
    absolute->set_position({1, 1, 0});
    absolute->set_absolute(true);

    RenderList list;
    root.render_to_list(list, nullptr);
    EXPECT_EQ(list.drawn, (std::vector<std::string>{"parent", "child", "absolute"}));
    // The parent scales the child's offset (10,5,0) by 2 to (20,10,0) and then adds its own 100 on
    // x, which gives (120,10,0).
    expect_near(child->get_world_matrix().get_translation(), {120, 10, 0});
    // An absolute node's world translation is just its own position; the parent's move and scale
    // are ignored.
    expect_near(absolute->get_world_matrix().get_translation(), {1, 1, 0});
    expect_near(child->get_world_position(), {120, 10, 0});

    // Moving the parent refreshes the child on the next traversal.
    parent->set_position({0, 0, 0});
    root.render_to_list(list, nullptr);
    // With the parent back at the origin, only the scale remains: (10,5,0) times 2 gives
    // (20,10,0).
    expect_near(child->get_world_matrix().get_translation(), {20, 10, 0});
}

TEST(NodeTest, InvisibleSubtreesAreNeitherDrawnNorRefreshed) {
    RootNode root;
    Node* parent = image(&root, "parent");
    Node* hidden = image(parent, "hidden");
    Node* below = image(hidden, "below");
    below->set_position({1, 0, 0});
    RenderList list;
    root.render_to_list(list, nullptr);
    Matrix4 before = below->get_world_matrix();

    hidden->set_visible(false);
    parent->set_position({50, 0, 0});
    below->set_position({2, 0, 0});
    list.drawn.clear();
    root.render_to_list(list, nullptr);
    EXPECT_EQ(list.drawn, (std::vector<std::string>{"parent"}));
    // The hidden subtree is skipped entirely, so its stale matrix stays bit-identical even though
    // both the ancestor and the node itself moved.
    EXPECT_EQ(below->get_world_matrix(), before);

    // Shown again, it catches up with the move that happened meanwhile.
    hidden->set_visible(true);
    list.drawn.clear();
    root.render_to_list(list, nullptr);
    EXPECT_EQ(list.drawn, (std::vector<std::string>{"parent", "hidden", "below"}));
    expect_near(hidden->get_world_matrix().get_translation(), {50, 0, 0});
    // The parent's 50 plus below's own 2 gives 52.
    expect_near(below->get_world_matrix().get_translation(), {52, 0, 0});
}

TEST(NodeTest, FindNodeOrder) {
    Node root;
    Node* first = new Node(Atom("first"), &root);
    Node* grandchild = new Node(Atom("x"), first);
    Node* second = new Node(Atom("x"), &root);
    // A recursive search goes depth-first, so the grandchild under first is found before second. A
    // non-recursive search looks only at direct children.
    EXPECT_EQ(root.find_node(Atom("x"), true), grandchild);
    EXPECT_EQ(root.find_node(Atom("x"), false), second);
    // The wildcard name matches the node the search starts from.
    EXPECT_EQ(root.find_node(Atom("#AnyNode#"), false), &root);
    EXPECT_EQ(root.find_node(Atom("nothing"), true), nullptr);
    EXPECT_EQ(root.find_node(Atom("root"), true), nullptr); // never itself by name
}

TEST(NodeTest, ReparentingKeepsTheWorldTransformUnlessAskedToKeepLocal) {
    RootNode root;
    Node* a = new Node(Atom("a"), &root);
    a->set_position({100, 50, 0});
    a->set_rotation({0, 0, 0.3f});
    a->set_scale({2, 2, 1});
    Node* b = new Node(Atom("b"), &root);
    b->set_position({-20, 10, 0});
    b->set_rotation({0, 0, -1.1f});
    Node* n = new Node(Atom("n"), a);
    n->set_position({5, 7, 0});
    n->set_rotation({0, 0, 0.4f});

    Matrix4 world = n->compute_world_matrix();
    // Passing false recomputes the local transform so that the world transform survives the move.
    // The tolerance allows for the rounding this recomputation adds.
    n->set_parent(b, false);
    EXPECT_EQ(n->get_parent(), b);
    // A reparented node is appended as the new parent's last child.
    EXPECT_EQ(b->child(b->child_count() - 1), n);
    EXPECT_EQ(a->child_count(), 0u);
    Matrix4 after = n->compute_world_matrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(after.m[r][c], world.m[r][c], 1e-3f) << r << "," << c;

    Vector3f local = n->get_position();
    // Keeping the local transform under a different parent changes the world transform, so the
    // node is flagged.
    n->set_parent(a, true);
    EXPECT_EQ(n->get_position(), local);
    EXPECT_TRUE(n->is_world_changed());
}

TEST(NodeTest, WorldPositionRoundTrip) {
    RootNode root;
    Node* p = new Node(Atom("p"), &root);
    p->set_position({10, 0, 0});
    p->set_rotation({0, 0, kesto::kPi / 2});
    Node* n = new Node(Atom("n"), p);
    n->set_world_position({10, 5, 0});
    // The parent sits at (10,0,0) turned 90 degrees about z. The target minus the parent is
    // (0,5,0), and turning that back by -90 degrees gives the local position (5,0,0).
    expect_near(n->get_position(), {5, 0, 0});
    expect_near(n->get_world_position(), {10, 5, 0});
}

TEST(NodeTest, DestroyingDetachesAndExpiresReferences) {
    Node root;
    Node* a = new Node(Atom("a"), &root);
    Node* b = new Node(Atom("b"), &root);
    new Node(Atom("c"), a);
    kesto::animate::TargetRef<Node> ref(a);
    // Deleting a node removes it from its parent's children and expires any TargetRef to it.
    delete a;
    EXPECT_EQ(root.child_count(), 1u);
    EXPECT_EQ(root.child(0), b);
    EXPECT_EQ(ref.get(), nullptr);

    // detach hands ownership to the caller and clears the parent link.
    std::unique_ptr<Node> taken = b->detach();
    EXPECT_EQ(root.child_count(), 0u);
    EXPECT_EQ(taken->get_parent(), nullptr);
    // get_root resolves to a RootNode ancestor, so a tree topped by a plain Node reports none,
    // while the same node moved under a RootNode reports that RootNode.
    EXPECT_EQ(root.get_root(), nullptr);
    RootNode top;
    top.add_child(std::move(taken));
    EXPECT_EQ(b->get_root(), &top);
}

TEST(NodeTest, RegistryCreatesRegisteredTypesUnderTheParent) {
    Node root;
    EXPECT_TRUE(is_node_type_registered(Atom("Node")));
    // An unregistered type yields null and adds no child.
    EXPECT_EQ(create_node(&root, Atom("NoSuchType")), nullptr);
    register_node_type(Atom("Image"), &Image::create);
    Node* made = create_node(&root, Atom("Image"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_type(), Atom("Image"));
    EXPECT_EQ(root.child(0), made);
}

TEST(NodeTest, CloneCopiesAttributesChildrenAndAnimation) {
    // The Soul creator is in scope for the whole test, so animations can bind and be driven.
    kesto::animate::Soul::Creator souls;
    Node root;
    Node* original = image(&root, "original");
    original->set_position({1, 2, 3});
    original->set_visible(false);
    original->set_target("Cam");
    image(original, "kid")->set_scale({3, 3, 3});
    auto anim = std::make_unique<kesto::animate::Animation>();
    kesto::animate::ValueTrack<float> track;
    track.target_path = "kid";
    track.param = Atom("Transparency");
    kesto::animate::KeyEnvelope<float> e;
    e.keys = {{0.0f, 0.25f, 0, 0, 0}};
    track.envelope = e;
    anim->double_tracks().push_back(track);
    original->set_animation(std::move(anim));
    // Binding applies the key at time 0, which sets the kid's transparency to 0.25.
    original->get_animation()->bind(*original, true);

    std::unique_ptr<Node> copy = original->clone();
    EXPECT_EQ(copy->get_type(), Atom("Image"));
    EXPECT_EQ(copy->get_parent(), nullptr);
    EXPECT_EQ(copy->get_position(), (Vector3f{1, 2, 3}));
    EXPECT_FALSE(copy->is_visible());
    EXPECT_EQ(copy->get_target(), "Cam");
    ASSERT_EQ(copy->child_count(), 1u);
    EXPECT_NE(copy->child(0), original->child(0));
    EXPECT_EQ(copy->child(0)->get_scale(), (Vector3f{3, 3, 3}));
    ASSERT_NE(copy->get_animation(), nullptr);
    EXPECT_NE(copy->get_animation(), original->get_animation());
    // The copy's animation drives the copy's child, not the original's.
    EXPECT_DOUBLE_EQ(static_cast<Image*>(copy->child(0))->transparency, 0.25);
}

TEST(NodeTest, SoulAdvancesTheAnimationOnlyWhileVisible) {
    kesto::animate::Soul::Creator souls;
    Node node;
    auto anim = std::make_unique<kesto::animate::Animation>();
    kesto::animate::ValueTrack<Vector3f> track;
    track.param = Atom("Position");
    kesto::animate::KeyEnvelope<Vector3f> e;
    // Each key holds a time, a value and further vectors. The first key starts at x=0, and the
    // second reaches x=2 at time 2.0, so the length is 2.
    e.keys = {{0.0f, {0, 0, 0}, {1, 0, 0}, {}, {}}, {2.0f, {2, 0, 0}, {}, {}, {}}};
    track.envelope = e;
    anim->vector_tracks().push_back(track);
    anim->update_length();
    node.set_animation(std::move(anim));
    node.get_animation()->bind(node, true);

    kesto::animate::Soul::update(0.5);
    EXPECT_FLOAT_EQ(node.get_position().x, 0.5f);
    node.set_visible(false);
    kesto::animate::Soul::update(1.0);
    // While the node is hidden, the second of time passes without advancing its animation.
    EXPECT_FLOAT_EQ(node.get_position().x, 0.5f);
    node.set_visible(true);
    kesto::animate::Soul::update(2.0); // loops by default: 2.5 wraps to 0.5
    // The 0.5 s played plus the 2.0 s update gives 2.5, which wraps to 0.5 over the length of 2.
    // Had the hidden second counted, the time would be 3.5, wrapping to 1.5.
    EXPECT_FLOAT_EQ(node.get_position().x, 0.5f);
    node.set_animation_looped(false);
    kesto::animate::Soul::update(2.0);
    // Without looping, 0.5 plus 2.0 stops at the final key, 2.0.
    EXPECT_FLOAT_EQ(node.get_position().x, 2.0f);
}

struct CountingVisitor : NodeVisitor {
    using NodeVisitor::visit;
    void visit(Node& n) override { plain.push_back(n.get_name().str()); }
    std::vector<std::string> plain;
};

struct ImageVisitor : CountingVisitor {
    using CountingVisitor::visit;
    void visit(Image& n) override { images.push_back(n.get_name().str()); }
    std::vector<std::string> images;
};

TEST(NodeVisitorTest, UnhandledTypesFallBackToNode) {
    Node root(Atom("root"));
    image(&root, "img");
    CountingVisitor counting;
    root.accept(counting);
    // An Image passed to a visitor that overrides only the Node overload falls back to
    // visit(Node&).
    root.child(0)->accept(counting);
    EXPECT_EQ(counting.plain, (std::vector<std::string>{"root", "img"}));

    ImageVisitor images;
    root.child(0)->accept(images);
    EXPECT_EQ(images.images, (std::vector<std::string>{"img"}));
    // Once visit(Image&) is overridden, it takes the Image alone, and the Node overload is not
    // also called.
    EXPECT_TRUE(images.plain.empty());
}

} // namespace
