/*
 * Level documents are assembled as editor-style XML strings from small builders. Field positions
 * have their y flipped into the editor's downward axis. LevelTest::Load reads such a document into
 * a Level wired to the fixture's recording services, seeded generator and animation player, and
 * may attach it under root. Simulate, ClickAt and Named all dereference level_, so Load must come
 * first.
 */
#include "level_fixture.h"

#include "gameplay/level_loader.h"

#include <cstdio>

namespace tarbell::level_test {
namespace {

std::string Number(float v) {
    char buffer[32];
    // "%g" gives a short form, such as 100 for 100.0f or 0.5 for 0.5f, which fits well within 32
    // bytes.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// The field's y runs upwards and the editor's runs downwards, so every written y is this height
// minus the field y.
constexpr float kFieldHeight = 640.0f;

std::string EditorRect(kesto::Rectf r) {
    // The editor's rectangle: top-left corner, y down.
    return "<Position><X>" + Number(r.left) + "</X><Y>" + Number(kFieldHeight - r.top()) +
           "</Y></Position><Width>" + Number(r.width) + "</Width><Height>" + Number(r.height) +
           "</Height>";
}

// Gravity is 0 -10 at 30 pixels per metre. The floor spans y -200 to 0 and x -200 to 1160. The
// side walls span x -200 to 0 and 960 to 1160, each from y -200 to 1200, enclosing the 960-wide
// field.
constexpr const char* kWalls = R"(<World Gravity="0 -10" PixelsInMeter="30">
  <Box Name="Floor" Width="1360" Height="200"><BodyType Value="StaticBody"/><Position Value="480 -100"/></Box>
  <Box Name="LeftWall" Width="200" Height="1400"><BodyType Value="StaticBody"/><Position Value="-100 500"/></Box>
  <Box Name="RightWall" Width="200" Height="1400"><BodyType Value="StaticBody"/><Position Value="1060 500"/></Box>
</World>)";

} // namespace

std::string Properties(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string text = "<CustomProperties>";
    auto add = [&](std::string_view name, std::string_view value) {
        // Names and values are inserted without XML escaping, so they must not contain markup
        // characters.
        text += "<Property Name=\"" + std::string(name) + "\"><string>" + std::string(value) +
                "</string></Property>";
    };
    // Given values come first: the reader takes the first of a name.
    for (const auto& [name, value] : values)
        add(name, value);
    // Defaults are appended even when a value overrides them. {"gravity", "7"} therefore writes
    // two gravity properties, and the first one is read.
    add("maxShapeCount", "0");
    add("gravity", "0");
    add("levelEnergy", "100");
    return text + "</CustomProperties>";
}

std::string ShapeItem(std::string_view name, std::string_view asset, float x, float y) {
    // For example, y 100 is written as Y 540.
    return "<Item Name=\"" + std::string(name) + "\"><Position><X>" + Number(x) + "</X><Y>" +
           Number(kFieldHeight - y) + "</Y></Position><asset_name>" + std::string(asset) +
           "</asset_name></Item>";
}

std::string Colour(int colour) { return "shapes/field/c/Normal/" + std::to_string(colour); }

std::string CannonItem(std::string_view name, float weight, kesto::Rectf area,
                       std::string_view destination) {
    std::string properties = "<CustomProperties><Property Name=\"weight\"><string>" + Number(weight) +
                             "</string></Property>";
    // The weight is always written, but the destination only when it is non-empty.
    if (!destination.empty())
        properties += "<Property Name=\"destination\"><string>" + std::string(destination) +
                      "</string></Property>";
    return "<Item Name=\"" + std::string(name) + "\">" + EditorRect(area) + properties +
           "</CustomProperties></Item>";
}

std::string RectItem(std::string_view name, kesto::Rectf field) {
    return "<Item Name=\"" + std::string(name) + "\">" + EditorRect(field) + "</Item>";
}

std::string Layer(std::string_view name, std::string_view items) {
    return "<Layer Name=\"" + std::string(name) + "\"><Items>" + std::string(items) + "</Items></Layer>";
}

std::string LevelXml(std::string_view properties, std::string_view layers) {
    // Every document gets a Boundaries layer of 960 x 640 ahead of the caller's layers.
    return "<?xml version=\"1.0\"?>\n<LevelScene>" + std::string(properties) + "<Layers>" +
           Layer("Boundaries", RectItem("BoundariesRectangle", {0, 0, 960, 640})) +
           std::string(layers) + "</Layers></LevelScene>";
}

std::unique_ptr<physics::World> Walls() { return physics::World::CreateFromMemory(kWalls, "walls"); }

Level& LevelTest::Load(std::string_view xml, bool attach) {
    // LevelLoader parses the XML under kLevelName, which errors such as GluckBadResource report as
    // their resource.
    LevelLoader loader(xml, kLevelName, metrics);
    LevelSetup setup;
    setup.metrics = metrics;
    // The services do not require pictures. The generator and animation player are then swapped
    // for the fixture's own, so tests can predict their draws and drive their time.
    setup.services = services.Services(PictureMode::Optional);
    setup.services.random = &random;
    setup.services.animations = &animations;
    setup.entry = entry;
    setup.services.catalogue = catalogue;
    // walls == false gives an empty world, so nothing stops shapes leaving the field.
    setup.world = walls ? Walls() : std::make_unique<physics::World>();
    // Assigning a new level replaces, and so destroys, any level a previous Load left behind.
    level_ = CreateLevel(loader, setup);
    if (attach)
        level_->Attach(root);
    return *level_;
}

void LevelTest::Simulate(float seconds, float dt) {
    // Stopping half a step early absorbs float drift in t, so 1.0 s at 1/60 s per step runs 60
    // updates rather than 59 or 61.
    for (float t = 0; t < seconds - dt * 0.5f; t += dt)
        level_->Update(dt);
}

ClickOutcome LevelTest::ClickAt(float x, float y) {
    level_->Click({x, y});
    // The outcome is read back from the level after the click, not returned by Click.
    return level_->LastClick();
}

// This is a linear search in placement order that returns the first shape with that name.
Shape* LevelTest::Named(std::string_view name) const {
    for (const auto& shape : level_->Shapes())
        if (shape->get_name() == kesto::Atom(name))
            return shape.get();
    return nullptr;
}

} // namespace tarbell::level_test
