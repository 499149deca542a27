// Text objects: a layout kept until a setter changes it, its metrics, and
// drawing through the font's drawers.

#include "truetext/text.h"

#include <algorithm>

namespace TrueText {

// The drawer list is built once here from the font and is not rebuilt by any setter, so the layers
// a text draws depend only on the font it was created with.
Text::Text(std::shared_ptr<FontImpl> font, int alignment)
    : font_(std::move(font)), drawers_(MakeDrawers(font_)), alignment_(alignment),
      rules_(&Rules::Default()) {}

void Text::SetText(std::u16string text) {
    text_ = std::move(text);
    Drop();
}

void Text::SetMaxWidth(int maxWidth) {
    maxWidth_ = maxWidth;
    Drop();
}

void Text::SetAlignment(int alignment) {
    alignment_ = alignment;
    Drop();
}

void Text::SetRules(const Rules& rules) {
    rules_ = &rules;
    Drop();
}

void Text::Prepare() {
    // A present layout means the metrics and offsets below were computed from it; they are
    // assigned before the layout is stored.
    if (layout_)
        return;
    if (!font_)
        throw Error("Assertion failed. Unable to layout text without a font.");
    Layout layout = BuildLayout(*font_, text_, maxWidth_, alignment_, *rules_);
    Bounds merged;
    // The first drawer seeds the merged box and later ones widen it. With a font, MakeDrawers
    // always supplies at least the glyph layer, so this loop runs at least once.
    for (std::size_t i = 0; i < drawers_.size(); ++i) {
        const Bounds b = drawers_[i]->bounds(layout);
        if (i == 0) {
            merged = b;
            continue;
        }
        merged.minX = std::min(merged.minX, b.minX);
        merged.minY = std::min(merged.minY, b.minY);
        merged.maxX = std::max(merged.maxX, b.maxX);
        merged.maxY = std::max(merged.maxY, b.maxY);
    }
    const float size = font_->Size();
    // Offsets move the merged box's corner to the origin; e.g. minX -3 and maxX 10 give width 15
    // and offsetX 3.
    metrics_.width = merged.maxX - merged.minX + 2;
    metrics_.height = merged.maxY - merged.minY + 2;
    offsetX_ = -merged.minX;
    offsetY_ = -merged.minY;
    metrics_.firstBaseline = static_cast<int>(size + static_cast<float>(offsetY_));
    // For example, height 50, offsetY 4, size 16.0 and two lines give a descent of 50 - 4 - 32 =
    // 14.
    metrics_.descent = metrics_.height - offsetY_ -
                       static_cast<int>(size * static_cast<float>(layout.lines.size()));
    layout_ = std::move(layout);
}

const Metrics& Text::GetMetrics() {
    Prepare();
    return metrics_;
}

int Text::OffsetX() {
    Prepare();
    return offsetX_;
}

int Text::OffsetY() {
    Prepare();
    return offsetY_;
}

const Layout& Text::GetLayout() {
    Prepare();
    return *layout_;
}

void Text::Draw(const Target& target, int originX, int originY) {
    Prepare();
    // Drawers paint in list order, so an outline or shadow layer lands on the target before the
    // glyph layer.
    for (const auto& drawer : drawers_) {
        std::unique_ptr<Painter> painter = drawer->painter(*layout_);
        painter->Move(originX + offsetX_, originY + offsetY_);
        painter->Paint(target);
    }
}

} // namespace TrueText
