#pragma once
// A string laid out in a font, ready to paint.
//
// The layout and the metrics are computed on first need and kept until a
// setter changes the text, the maximum width, the alignment or the rules.
// The bitmap the text needs is Metrics().width x height pixels; Draw paints
// it with its top-left corner at (originX, originY) of a target.

#include "truetext/draw.h"
#include "truetext/font.h"
#include "truetext/layout.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TrueText {

struct Metrics {
    int width = 0, height = 0; // the bitmap, pixels
    int firstBaseline = 0;     // rows from the bitmap's top to the first baseline
    int descent = 0;           // rows from the last line's baseline to the bitmap's bottom
    bool operator==(const Metrics&) const = default;
};

class Text {
public:
    // alignment: 0 left, 1 centre, 2 right. A null font makes every layout
    // raise Error.
    explicit Text(std::shared_ptr<FontImpl> font, int alignment = 0);

    void SetText(std::u16string text);
    void SetMaxWidth(int maxWidth); // pixels; negative: no limit (the default)
    void SetAlignment(int alignment);
    void SetRules(const Rules& rules);

    const Metrics& GetMetrics();
    // Where the layout's origin falls in the bitmap.
    int OffsetX();
    int OffsetY();
    const Layout& GetLayout();
    void Draw(const Target& target, int originX, int originY);

    const std::vector<std::shared_ptr<Drawer>>& Drawers() const { return drawers_; }

private:
    void Prepare();
    void Drop() { layout_.reset(); }

    int maxWidth_ = -1;
    std::u16string text_;
    std::optional<Layout> layout_;
    std::shared_ptr<FontImpl> font_;
    std::vector<std::shared_ptr<Drawer>> drawers_;
    Metrics metrics_;
    int offsetX_ = 0, offsetY_ = 0;
    int alignment_ = 0;
    const Rules* rules_;
};

} // namespace TrueText
