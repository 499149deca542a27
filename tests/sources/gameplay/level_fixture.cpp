/*
 * Builds small level documents as XML strings for the loader tests. Each helper returns markup
 * that the next one nests: properties inside items, items inside layers, layers inside the
 * LevelScene root. Numbers are printed with %g, so whole values stay short, and Load hands the
 * finished text to LevelLoader under one fixed level name.
 */
#include "level_fixture.h"

#include <cstdio>

namespace tarbell::gameplay_test {
namespace {

// %g prints 500 as "500" and 2.5 as "2.5", so the generated documents read like hand-written ones.
std::string Number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

} // namespace

// Wraps the value in a string child, the form this fixture always writes; tests that need the
// bare-text form write the Property element by hand.
std::string Property(std::string_view name, std::string_view value) {
    return "<Property Name=\"" + std::string(name) + "\"><string>" + std::string(value) +
           "</string></Property>";
}

std::string Properties(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string text = "<CustomProperties>";
    for (const auto& [name, value] : values)
        text += Property(name, value);
    return text + "</CustomProperties>";
}

std::string Position(float x, float y) {
    return "<Position><X>" + Number(x) + "</X><Y>" + Number(y) + "</Y></Position>";
}

std::string Item(std::string_view name, float x, float y, std::string_view extra) {
    return "<Item Name=\"" + std::string(name) + "\">" + Position(x, y) + std::string(extra) +
           "</Item>";
}

std::string RectItem(std::string_view name, float x, float y, float w, float h,
                     std::string_view extra) {
    return Item(name, x, y,
                "<Width>" + Number(w) + "</Width><Height>" + Number(h) + "</Height>" +
                    std::string(extra));
}

std::string Layer(std::string_view name, std::string_view items) {
    return "<Layer Name=\"" + std::string(name) + "\"><Items>" + std::string(items) +
           "</Items></Layer>";
}

// A null rootProperties leaves out the root CustomProperties, which the error tests use to provoke
// the missing-properties failure.
std::string Level(const char* rootProperties, std::string_view layers) {
    std::string text = "<?xml version=\"1.0\"?>\n<LevelScene>";
    if (rootProperties)
        text += rootProperties;
    return text + "<Layers>" + std::string(layers) + "</Layers></LevelScene>";
}

std::string Bounds(float x, float y, float w, float h) {
    return Layer("Boundaries", RectItem("BoundariesRectangle", x, y, w, h));
}

// Every level is read under kLevelName, which the error tests expect to find in exceptions and log
// lines.
LevelLoader Load(std::string_view xml, const FieldMetrics& metrics) {
    return LevelLoader(xml, kLevelName, metrics);
}

} // namespace tarbell::gameplay_test
