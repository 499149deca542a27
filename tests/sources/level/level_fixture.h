#pragma once
// A level written inline as the editor writes it, played on recording
// services: no window, no pictures, a seeded generator and a private
// animation player, so every test starts from the same state.

#include "level/level.h"
#include "level/headless/recording_services.h"
#include "level/shape.h"

#include "gameplay/gameplay_random.h"

#include "meta/level_manager.h"

#include "game/animation/animation_player.h"

#include "kesto/lib3d/node/node.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tarbell::level_test {

inline constexpr const char* kLevelName = "data/levels/test.xml";

// Level-wide properties. Tests start from a calm field: no gravity, no
// launches, mana 100; each test overrides what it needs.
std::string Properties(std::initializer_list<std::pair<std::string_view, std::string_view>> values);
// A shape placement at a field position (the editor's y runs downwards).
std::string ShapeItem(std::string_view name, std::string_view asset, float x, float y);
std::string Colour(int colour); // "shapes/field/c/Normal/<colour>"
// A cannon launching from a field rectangle towards another.
std::string CannonItem(std::string_view name, float weight, kesto::Rectf area,
                       std::string_view destination = {});
std::string RectItem(std::string_view name, kesto::Rectf field);
std::string Layer(std::string_view name, std::string_view items);
// The document: properties, bounds 960 x 640 and the given layers.
std::string LevelXml(std::string_view properties, std::string_view layers);
// Walls round a 960 x 640 field, as the shipped world has them.
std::unique_ptr<physics::World> Walls();

class LevelTest : public ::testing::Test {
protected:
    // Reads the document, builds the level and attaches it to the scene.
    Level& Load(std::string_view xml, bool attach = true);
    Level& level() { return *level_; }
    void Simulate(float seconds, float dt = 1.0f / 60.0f);
    void Step(float dt = 1.0f / 60.0f) { level_->Update(dt); }
    // Releases the left button at a field position.
    ClickOutcome ClickAt(float x, float y);
    // The placed shape of that item name, or null.
    Shape* Named(std::string_view name) const;

    FieldMetrics metrics;
    bool walls = true; // false: an empty world
    // The catalogue entry being played, and the catalogue that records its
    // end (none by default).
    LevelCatalogueEntry entry{.fileName = "test"};
    LevelManager* catalogue = nullptr;
    RecordingServices services;
    GameplayRandom random{1};
    game::AnimationPlayer animations;
    kesto::lib3d::node::RootNode root;
    std::unique_ptr<Level> level_;
};

} // namespace tarbell::level_test
