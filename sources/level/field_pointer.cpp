/*
 * Maps mouse input to the field: only a left-button release counts, and axes in -1 to 1 become
 * field units from the display size and the horizontal offset.
 */
#include "level/field_pointer.h"

namespace tarbell {

bool IsFieldClick(const kesto::input::InputEvent& event) {
    return event.device == "Mouse" && event.control == "Left Button" && event.kind == kesto::input::kReleased;
}

float EffectiveOffsetX(const FieldMetrics& metrics, float displayWidth) {
    return metrics.screenWidth > displayWidth ? 0.0f : metrics.offsetX;
}

kesto::Vector2f PointerToField(const FieldMetrics& metrics, kesto::Vector2f axes, kesto::Vector2f display) {
    // On a 960 by 640 display, axes (0, 0) give (480 minus the offset, 320); axes.y 1 gives y 0
    // and -1 gives 640.
    return {(axes.x + 1.0f) * display.x * 0.5f - EffectiveOffsetX(metrics, display.x),
            (1.0f - axes.y) * display.y * 0.5f};
}

} // namespace tarbell
