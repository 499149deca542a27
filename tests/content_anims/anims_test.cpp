// The animation files of the field (shapes, links, monsters, fish, bolts)
// against the pictures the generator draws and the nodes the game builds.
//
// Each file is read by the engine's strict reader through the resource
// manager, the way the game loads "data/" + name, bound to a small tree
// shaped like the one the game builds for it (real sprites showing the real
// generated atlases), and then played through: every track must find its
// node, every attribute must be one that node takes, and every frame must be
// in the atlas. Files that the game plays on the same node at the same time
// must not fight over an attribute, and none may write what the game itself
// drives every frame on that node (a shape's position, a link's stretch...).

#include "kesto/animate/animation.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/material/atlas.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/resource/resource.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kesto::Atom;
using kesto::FilesystemString;
using kesto::Vector3f;
using kesto::WideString;
namespace animate = kesto::animate;
namespace node = kesto::lib3d::node;
namespace material = kesto::lib3d::material;

namespace {

const char* const kColourWords[] = {"red", "yellow", "blue", "purple", "orange"};

// ---- the generated pictures ---------------------------------------------------------------

// Runs the picture generator once into a folder of its own ("<tmp>/data").
class GeneratedData {
public:
    static GeneratedData& get() {
        static GeneratedData data;
        return data;
    }
    fs::path root() const { return dir_.path(); }
    const std::string& error() const { return error_; }

private:
    GeneratedData() {
        std::string command = std::string("\"") + TARBELL_GEN_PICTURES + "\" \"" +
                              (dir_.path() / "data").string() + "\" 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            error_ = "cannot run the picture generator";
            return;
        }
        char buffer[256];
        std::string output;
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        if (pclose(pipe) != 0)
            error_ = "the picture generator failed: " + output;
    }
    tarbell::test::TempDir dir_;
    std::string error_;
};

// The frame names of a generated atlas ("data/..." name).
std::set<std::string> atlas_frames(const std::string& file) {
    std::set<std::string> names;
    fs::path path = GeneratedData::get().root() / file;
    std::string bytes = tarbell::test::read_file(path);
    material::AtlasDefinition def;
    if (bytes.empty() || !material::parse_atlas_definition(bytes, def, file))
        return names;
    for (const auto& frame : def.frames)
        names.insert(frame.name.str());
    return names;
}

// ---- a sprite that reports what it is asked to do -------------------------------------------

class ProbeSprite : public node::Sprite {
public:
    explicit ProbeSprite(Atom name, node::Node* parent) : node::Sprite(name, parent) {}

    bool set_attribute(Atom name, double value) override { return note(name, Sprite::set_attribute(name, value)); }
    bool set_attribute(Atom name, const Vector3f& value) override {
        return note(name, Sprite::set_attribute(name, value));
    }
    bool set_attribute(Atom name, const FilesystemString& value) override {
        return note(name, Sprite::set_attribute(name, value));
    }
    bool set_attribute(Atom name, const WideString& value) override {
        return note(name, Sprite::set_attribute(name, value));
    }

    std::set<std::string> rejected;

private:
    bool note(Atom name, bool taken) {
        if (!taken)
            rejected.insert(name.str());
        return taken;
    }
};

// ---- what each file plays on ----------------------------------------------------------------

// The nodes the game builds around the node an animation is bound to.
struct Tree {
    node::RootNode root{Atom("Root")};
    ProbeSprite* bound = nullptr; // what the animation is bound to
};

using TreeBuilder = std::function<void(Tree&)>;

// A coloured shape's sprite under the characters' layer (orange hangs at
// the top of the scene with its own atlas).
TreeBuilder coloured_shape(int colour) {
    return [colour](Tree& tree) {
        node::Node* parent = &tree.root;
        if (colour != 4)
            parent = new node::Node(Atom("CharactersLayer"), &tree.root);
        auto* sprite = new ProbeSprite(Atom(), parent);
        sprite->set_position({100, 100, 10});
        sprite->set_atlas(FilesystemString(colour == 4 ? "data/monsters/normal_orange.atlas"
                                                       : "data/monsters/normal_bpry.atlas"));
        tree.bound = sprite;
    };
}

TreeBuilder monster(int colour) {
    return [colour](Tree& tree) {
        auto* sprite = new ProbeSprite(Atom(), &tree.root);
        sprite->set_position({100, 100, 9.5f});
        sprite->set_atlas(FilesystemString(std::string("data/monsters/monster_") + kColourWords[colour] + ".atlas"));
        tree.bound = sprite;
    };
}

// A sprite of its own name and atlas under a layer of the scene.
TreeBuilder atlas_sprite(const char* layer, const char* name, const char* atlas) {
    return [=](Tree& tree) {
        auto* parent = new node::Node(Atom(layer), &tree.root);
        auto* sprite = new ProbeSprite(Atom(name), parent);
        sprite->set_atlas(FilesystemString(atlas));
        tree.bound = sprite;
    };
}

// A sprite showing a whole picture (the gray rock).
TreeBuilder picture_sprite(const char* name, const char* picture) {
    return [=](Tree& tree) {
        auto* sprite = new ProbeSprite(Atom(name), &tree.root);
        sprite->set_position({100, 100, 10});
        sprite->set_src(FilesystemString(picture));
        tree.bound = sprite;
    };
}

// A picture carried by a coloured shape: "Bomb" on lightning shapes, the
// bottle picture on bottles.
TreeBuilder shape_child(const char* name, const char* atlas, const char* picture, float depth) {
    return [=](Tree& tree) {
        coloured_shape(1)(tree);
        auto* child = new ProbeSprite(Atom(name), tree.bound);
        child->set_position({0, 0, depth});
        if (atlas)
            child->set_atlas(FilesystemString(atlas));
        if (picture)
            child->set_src(FilesystemString(picture));
        tree.bound = child;
    };
}

// How an animation leaves its node.
enum class End {
    Looped,  // plays forever: must wrap without a jump
    Rest,    // the node looks as before: scale 1, opaque, no tint, no glow
    Smaller, // shrunk, still shown
    Gone,    // invisible (the node is deleted right after)
};

struct Case {
    std::string file;  // as the game names it, below "data/"
    std::string atlas; // the atlas the frame names must come from ("" = no frames)
    TreeBuilder tree;
    End end;
    // Attributes the game itself sets on that node while this plays.
    std::set<std::string> driven;
};

const std::set<std::string> kPhysics{"Position", "Rotation"};
const std::set<std::string> kPlaced{"Position", "Rotation", "Scale"};

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (int c = 0; c < 5; ++c) {
        std::string word = kColourWords[c];
        // At rest a shape also glows through "SpecularLevel" when its group
        // can be clicked.
        cases.push_back({"monsters/normal_" + word + ".anim",
                         c == 4 ? "data/monsters/normal_orange.atlas" : "data/monsters/normal_bpry.atlas",
                         coloured_shape(c), End::Looped, {"Position", "Rotation", "SpecularLevel"}});
    }
    // One file drives the monsters of all five colours.
    for (int c = 0; c < 5; ++c) {
        std::string atlas = std::string("data/monsters/monster_") + kColourWords[c] + ".atlas";
        cases.push_back({"monsters/monster.anim", atlas, monster(c), End::Looped, kPhysics});
        cases.push_back({"monsters/monster_born.anim", atlas, monster(c), End::Rest, kPhysics});
        cases.push_back({"monsters/monster_reduce.anim", atlas, monster(c), End::Smaller, {"Position"}});
        cases.push_back({"monsters/monster_highlight.anim", atlas, monster(c), End::Rest, {"Position"}});
        cases.push_back({"monsters/dying.anim", atlas, monster(c), End::Gone, {}});
    }
    // A shape flying into a new monster is moved by the game meanwhile.
    cases.push_back({"monsters/reborn.anim", "data/monsters/normal_bpry.atlas", coloured_shape(0), End::Rest,
                     {"Position"}});
    cases.push_back({"monsters/dying.anim", "data/monsters/normal_bpry.atlas", coloured_shape(2), End::Gone, {}});
    cases.push_back({"monsters/dying.anim", "", picture_sprite("", "data/shapes/gray"), End::Gone, {}});
    // Links are placed, turned and stretched between their shapes every frame.
    cases.push_back({"shapes/link.anim", "data/shapes/links.atlas",
                     atlas_sprite("LinksLayer", "Link", "data/shapes/links.atlas"), End::Looped, kPlaced});
    cases.push_back({"shapes/link_death.anim", "data/shapes/links.atlas",
                     atlas_sprite("LinksLayer", "Link", "data/shapes/links.atlas"), End::Gone, {"Position"}});
    cases.push_back({"shapes/bottle.anim", "", shape_child("Bottle", nullptr, "data/shapes/bottle", -0.2f),
                     End::Looped, {"Position"}});
    cases.push_back({"shapes/bomb.anim", "data/shapes/bomb.atlas",
                     shape_child("Bomb", "data/shapes/bomb.atlas", nullptr, -0.5f), End::Looped, {"Position"}});
    // Bolts follow both ends and are stretched to their length.
    cases.push_back({"shapes/lightning.anim", "data/shapes/lightning.atlas",
                     atlas_sprite("Root", "Lightning Element", "data/shapes/lightning.atlas"), End::Gone, kPlaced});
    // Fish swim along a path, turn with it, and are mirrored by their x scale.
    cases.push_back({"shapes/fish.anim", "data/shapes/fish.atlas",
                     atlas_sprite("Root", "Fish", "data/shapes/fish.atlas"), End::Looped, kPlaced});
    return cases;
}

// Every animation file the game names for the field; nothing more is shipped
// in these two folders.
const std::set<std::string> kNamedAnimations{
    "monsters/normal_red.anim",   "monsters/normal_yellow.anim",     "monsters/normal_blue.anim",
    "monsters/normal_purple.anim", "monsters/normal_orange.anim",    "monsters/dying.anim",
    "monsters/monster.anim",      "monsters/monster_born.anim",      "monsters/reborn.anim",
    "monsters/monster_reduce.anim", "monsters/monster_highlight.anim", "shapes/link.anim",
    "shapes/link_death.anim",     "shapes/bottle.anim",              "shapes/bomb.anim",
    "shapes/lightning.anim",      "shapes/fish.anim"};

// Files the game plays on one node at the same time.
const std::vector<std::vector<std::string>> kTogether{
    {"monsters/monster.anim", "monsters/monster_born.anim"},
    {"monsters/monster.anim", "monsters/monster_reduce.anim", "monsters/monster_highlight.anim"},
    {"monsters/monster.anim", "monsters/dying.anim"},
};

// ---- reading the tracks ---------------------------------------------------------------------

template <class T> std::vector<float> track_times(const animate::ValueTrack<T>& track) {
    return std::visit(
        [](const auto& envelope) {
            std::vector<float> times;
            for (const auto& key : envelope.keys)
                times.push_back(key.time);
            return times;
        },
        track.envelope);
}

std::set<std::string> written_params(animate::Animation& a) {
    std::set<std::string> params;
    for (const auto& t : a.double_tracks())
        params.insert(t.param.str());
    for (const auto& t : a.vector_tracks())
        params.insert(t.param.str());
    for (const auto& t : a.wide_tracks())
        params.insert(t.param.str());
    for (const auto& t : a.file_tracks())
        params.insert(t.param.str());
    return params;
}

// Every frame name a "Frame" track names.
std::set<std::string> frame_names(animate::Animation& a) {
    std::set<std::string> names;
    for (const auto& track : a.wide_tracks()) {
        if (track.param != Atom("Frame"))
            continue;
        std::visit(
            [&](const auto& envelope) {
                for (const auto& key : envelope.keys)
                    names.insert(kesto::to_narrow(key.value));
            },
            track.envelope);
    }
    return names;
}

std::string describe(const Vector3f& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

bool near(const Vector3f& a, const Vector3f& b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

// ---- the fixture --------------------------------------------------------------------------------

class ContentAnims : public ::testing::Test {
protected:
    static void SetUpTestSuite() { node::register_engine_node_types(); }

    void SetUp() override {
        ASSERT_EQ(GeneratedData::get().error(), "");
        // Generated pictures first, then the authored files of the source tree.
        std::string generated = GeneratedData::get().root().string();
        std::string authored = TARBELL_SOURCE_ROOT;
        kesto::resource::install_manager_factory([generated, authored] {
            auto m = std::make_unique<kesto::resource::Manager>();
            m->add_source(kesto::resource::make_folder_source(FilesystemString(generated, false)));
            m->add_source(kesto::resource::make_folder_source(FilesystemString(authored, false)));
            return m;
        });
    }
    void TearDown() override { kesto::resource::install_manager_factory(&kesto::resource::default_manager); }

    // Loads "data/" + name the way the game does; null when rejected.
    std::unique_ptr<animate::Animation> load(const std::string& name) {
        return animate::load_animation(FilesystemString("data/" + name));
    }

    // Everything wrong with one case, one line each, naming the file.
    std::vector<std::string> check(const Case& c, std::unique_ptr<animate::Animation> a) {
        std::vector<std::string> problems;
        auto problem = [&](const std::string& what) { problems.push_back(c.file + ": " + what); };
        if (!a) {
            problem("rejected by the reader (log: " + log_.text() + ")");
            return problems;
        }
        if (!(a->length() > 0))
            problem("has no length");

        // Keys in time order, as the envelopes expect.
        auto ascending = [&](const std::string& param, const std::vector<float>& times) {
            if (!std::is_sorted(times.begin(), times.end()))
                problem("keys of \"" + param + "\" are not in time order");
        };
        for (const auto& t : a->double_tracks())
            ascending(t.param.str(), track_times(t));
        for (const auto& t : a->vector_tracks())
            ascending(t.param.str(), track_times(t));
        for (const auto& t : a->wide_tracks())
            ascending(t.param.str(), track_times(t));

        // Attributes the game drives on this node.
        for (const std::string& param : written_params(*a))
            if (c.driven.count(param))
                problem("writes \"" + param + "\", which the game sets on this node itself");

        // Frames that the atlas lacks.
        std::set<std::string> frames = frame_names(*a);
        if (!frames.empty()) {
            std::set<std::string> atlas = atlas_frames(c.atlas);
            if (atlas.empty())
                problem("atlas " + c.atlas + " not generated");
            for (const std::string& f : frames)
                if (!atlas.count(f))
                    problem("frame \"" + f + "\" is not in " + c.atlas);
        }
        if (!problems.empty())
            return problems;

        Tree tree;
        try {
            c.tree(tree);
            if (!a->bind(*tree.bound, true))
                problem("a track did not find its node (log: " + log_.text() + ")");

            // Wrapping must not jump: each value is the same at both ends.
            if (c.end == End::Looped) {
                float length = float(a->length());
                for (const auto& t : a->double_tracks())
                    if (std::fabs(t.evaluate(0) - t.evaluate(length)) > 1e-3f)
                        problem("\"" + t.param.str() + "\" jumps where the loop wraps");
                for (const auto& t : a->vector_tracks())
                    if (!near(t.evaluate(0), t.evaluate(length)))
                        problem("\"" + t.param.str() + "\" jumps where the loop wraps");
            }

            // Play it through in small steps (twice round when looped).
            const double dt = 1.0 / 240;
            if (c.end == End::Looped) {
                for (double t = 0; t < 2 * a->length(); t += dt)
                    a->advance_looped(dt);
            } else {
                int guard = 0;
                while (a->time() < a->length() && ++guard < 100000)
                    a->advance(dt);
            }
        } catch (const kesto::Gluck& e) {
            problem(std::string("raised while playing: ") + e.what());
            return problems;
        }
        for (const std::string& param : tree.bound->rejected)
            problem("the node does not take \"" + param + "\"");

        ProbeSprite& s = *tree.bound;
        double transparency = 0, specular = 0;
        Vector3f colour{};
        s.get_attribute(Atom("Transparency"), transparency);
        s.get_attribute(Atom("SpecularLevel"), specular);
        s.get_attribute(Atom("Color"), colour);
        const Vector3f scale = s.get_scale();
        switch (c.end) {
        case End::Looped:
            break;
        case End::Rest:
            if (!near(scale, {1, 1, 1}) || transparency > 1e-3 || specular != 0 || !near(colour, {1, 1, 1}))
                problem("does not leave the node as it found it: scale " + describe(scale) + ", transparency " +
                        std::to_string(transparency) + ", glow " + std::to_string(specular) + ", colour " +
                        describe(colour));
            break;
        case End::Smaller:
            if (!(scale.x < 0.95f && scale.y < 0.95f && scale.x > 0.2f && scale.y > 0.2f) || transparency > 0.5)
                problem("does not end smaller and shown: scale " + describe(scale));
            break;
        case End::Gone:
            if (!(transparency >= 0.998 || (scale.x == 0 && scale.y == 0) || !s.is_visible()))
                problem("does not end invisible: transparency " + std::to_string(transparency) + ", scale " +
                        describe(scale));
            break;
        }
        return problems;
    }

    std::string join(const std::vector<std::string>& lines) {
        std::string all;
        for (const auto& line : lines)
            all += line + "\n";
        return all;
    }

    tarbell::test::LogCapture log_;
    kesto::lib3d::hard::ManagerCreator hardware_;
};

// The folders hold exactly the animations the game names, and every one of
// them is covered by a case below.
TEST_F(ContentAnims, ShippedFilesAreTheNamedOnes) {
    std::set<std::string> shipped, scenes;
    for (const char* folder : {"shapes", "monsters"}) {
        fs::path dir = fs::path(TARBELL_SOURCE_ROOT) / "data" / folder;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string name = std::string(folder) + "/" + entry.path().filename().string();
            if (entry.path().extension() == ".anim")
                shipped.insert(name);
            else if (entry.path().extension() == ".scene")
                scenes.insert(name);
        }
    }
    EXPECT_EQ(shipped, kNamedAnimations);
    EXPECT_EQ(scenes, (std::set<std::string>{"monsters/trail.scene"}));

    std::set<std::string> covered;
    for (const Case& c : all_cases())
        covered.insert(c.file);
    EXPECT_EQ(covered, kNamedAnimations);
}

TEST_F(ContentAnims, EveryFilePlaysOnTheNodesTheGameBuilds) {
    for (const Case& c : all_cases()) {
        SCOPED_TRACE(c.file + " on " + (c.atlas.empty() ? "a picture" : c.atlas));
        log_.clear();
        EXPECT_EQ(join(check(c, load(c.file))), "");
    }
}

// What the game plays on one node at once must not write the same attribute.
TEST_F(ContentAnims, AnimationsPlayedTogetherLeaveEachOtherAlone) {
    for (const auto& group : kTogether) {
        std::map<std::string, std::string> owner;
        for (const std::string& file : group) {
            auto a = load(file);
            ASSERT_NE(a, nullptr) << file;
            for (const std::string& param : written_params(*a)) {
                auto [it, fresh] = owner.emplace(param, file);
                EXPECT_TRUE(fresh) << file << " and " << it->second << " both write \"" << param << "\"";
            }
        }
    }
}

// The checks above are not vacuous: a frame the atlas lacks, an attribute
// the node does not take, a track without its node and a written position
// on a shape are each reported with the file's name.
TEST_F(ContentAnims, FaultsInAnAnimationAreReported) {
    struct Bad {
        const char* xml;
        const char* expected;
    };
    const Bad bad[] = {
        {R"(<Animation><WString><PrimitiveAnimation Target="" Param="Frame"><Envelope><Keys>
              <Key Time="0" Value="red_0"/><Key Time="1" Value="red_9"/></Keys></Envelope>
            </PrimitiveAnimation></WString></Animation>)",
         "frame \"red_9\" is not in data/monsters/normal_bpry.atlas"},
        {R"(<Animation><double><PrimitiveAnimation Target="" Param="Wobble"><Envelope><Keys>
              <Key Time="0" Value="0"/><Key Time="1" Value="1"/></Keys></Envelope>
            </PrimitiveAnimation></double></Animation>)",
         "the node does not take \"Wobble\""},
        {R"(<Animation><double><PrimitiveAnimation Target="Hat" Param="Transparency"><Envelope><Keys>
              <Key Time="0" Value="0"/><Key Time="1" Value="1"/></Keys></Envelope>
            </PrimitiveAnimation></double></Animation>)",
         "a track did not find its node"},
        {R"(<Animation><MathVector3f><PrimitiveAnimation Target="" Param="Position"><Envelope><Keys>
              <Key Time="0" Value="0 0 10"/><Key Time="1" Value="0 5 10"/></Keys></Envelope>
            </PrimitiveAnimation></MathVector3f></Animation>)",
         "writes \"Position\", which the game sets on this node itself"},
        {R"(<Animation><double><PrimitiveAnimation Target="" Param="Transparency"><Envelope><Keys>
              <Key Time="0" Value="0"/><Key Time="1" Value="0.4"/></Keys></Envelope>
            </PrimitiveAnimation></double></Animation>)",
         "jumps where the loop wraps"},
    };
    Case c{"monsters/normal_red.anim", "data/monsters/normal_bpry.atlas", coloured_shape(0), End::Looped,
           {"Position", "Rotation", "SpecularLevel"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.expected);
        std::string report = join(check(c, animate::parse_animation(b.xml, "bad.anim")));
        EXPECT_NE(report.find("monsters/normal_red.anim: "), std::string::npos) << report;
        EXPECT_NE(report.find(b.expected), std::string::npos) << report;
    }
    // A one-shot death that stays visible.
    Case dying{"monsters/dying.anim", "", coloured_shape(0), End::Gone, {}};
    std::string report = join(check(dying, animate::parse_animation(bad[4].xml, "bad.anim")));
    EXPECT_NE(report.find("does not end invisible"), std::string::npos) << report;
}

// The ribbon behind a collected monster: a scene the engine reads, holding
// the node the monsters bar looks for.
TEST_F(ContentAnims, TrailSceneHoldsTheMonsterTrail) {
    node::RootNode root{Atom("Root")};
    node::Node* trail = nullptr;
    ASSERT_NO_THROW(trail = node::create_from_resource(Atom("Trail"), &root,
                                                       FilesystemString("data/monsters/trail.scene")));
    ASSERT_NE(trail, nullptr);
    node::Node* found = trail->find_node(Atom("MonsterTrail"), true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->get_type(), Atom("Plume2D"));
}

} // namespace
