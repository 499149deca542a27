#pragma once
// Small level documents written inline, the way the editor writes them.

#include "gameplay/field_metrics.h"
#include "gameplay/level_loader.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tarbell::gameplay_test {

inline constexpr const char* kLevelName = "data/levels/test.xml";

std::string Property(std::string_view name, std::string_view value);
std::string Properties(std::initializer_list<std::pair<std::string_view, std::string_view>> values);
std::string Position(float x, float y);
// An item with a Position, optional Width/Height and free extra children.
std::string Item(std::string_view name, float x, float y, std::string_view extra = {});
std::string RectItem(std::string_view name, float x, float y, float w, float h,
                     std::string_view extra = {});
std::string Layer(std::string_view name, std::string_view items);
// The whole document: root properties (omitted when null) and layers.
std::string Level(const char* rootProperties, std::string_view layers);
// A "Boundaries" layer holding only the bounds.
std::string Bounds(float x = 0, float y = 0, float w = 960, float h = 640);

// Reads a level with the reference field (960 x 640).
LevelLoader Load(std::string_view xml, const FieldMetrics& metrics = FieldMetrics{});

} // namespace tarbell::gameplay_test
