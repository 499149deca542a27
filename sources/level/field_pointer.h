#pragma once
// Where a click lands on the field. The level takes clicks in field units;
// a screen (or a host standing in for one) turns its pointer into them here,
// once, from the mouse axes and the size of the picture being drawn.

#include "gameplay/field_metrics.h"

#include "kesto/input/input.h"
#include "kesto/math.h"

namespace tarbell {

// A left-button release of the mouse: the only input that clicks the field.
bool IsFieldClick(const kesto::input::InputEvent& event);

// The field's horizontal offset as the pointer sees it on a display that
// wide (pixels): none when the design screen is wider than the display
// (then the whole field shows).
float EffectiveOffsetX(const FieldMetrics& metrics, float displayWidth);

// The field position of the mouse axes (-1 to 1, y down) on a display of
// that size (pixels).
kesto::Vector2f PointerToField(const FieldMetrics& metrics, kesto::Vector2f axes, kesto::Vector2f display);

} // namespace tarbell
