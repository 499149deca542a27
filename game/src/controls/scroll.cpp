/*
 * A scrolling view that moves its item nodes opposite to a content offset, which is kept between
 * zero and the content size less the view size. A press becomes a drag only after the pointer
 * travels 20 scene units. While dragging, the content follows the finger and timed samples are
 * kept. On release the samples give a fling target, snapped to a page when pages are set. Update
 * advances the clock that stamps those samples and eases the offset toward any target, so it must
 * run every frame for flings to work.
 */
#include "game/controls/control.h"
#include "kesto/lib3d/node/node.h"

#include <algorithm>
#include <cmath>

namespace game::controls {

namespace {

// 400 is 20 squared, compared against squared distances so no square root is needed.
constexpr float kDragStartSquared = 400.0f; // 20 scene units
constexpr std::size_t kMaxSamples = 50;
constexpr double kMinSampleSpan = 0.01; // seconds of samples a fling needs
constexpr double kReferenceAge = 0.2;   // seconds
constexpr float kFlingFactor = 0.6f;
// With rate 4 and dt 0.016 each frame covers 6.4% of the remaining distance.
constexpr double kEaseRate = 4.0; // per second

} // namespace

kesto::Atom Scroll::GetClassName() const {
    return kesto::Atom("Scroll");
}

kesto::Rectf Scroll::View() const {
    if (auto* rect = dynamic_cast<const RectangleHitShape*>(GetHitShape()))
        return rect->GetRect();
    return DefaultHitRectangle();
}

void Scroll::SetPageSize(kesto::Vector2f size) {
    page_size_ = size;
    paging_ = true;
}

kesto::Vector2f Scroll::Limit(kesto::Vector2f o) const {
    const kesto::Rectf view = View();
    // With content 1000 wide and a view 300 wide, x stays within 0 to 700. When the content is
    // narrower than the view, the min goes negative and the max turns it into 0.
    o.x = std::max(0.0f, std::min(o.x, content_.x - view.width));
    o.y = std::max(0.0f, std::min(o.y, content_.y - view.height));
    return o;
}

void Scroll::Apply(kesto::Vector2f o) {
    offset_ = Limit(o);
    const kesto::Rectf view = View();
    for (Item& item : items_) {
        // Positions come from the base taken when the item was added, so any later change to the
        // node's own position is overwritten here.
        item.node->set_position({item.base.x - offset_.x, item.base.y - offset_.y, item.base.z});
        if (item.clipped) {
            const kesto::Rectf r{item.clip.left - offset_.x, item.clip.bottom - offset_.y,
                                 item.clip.width, item.clip.height};
            // A clipped item is shown only when its shifted clip rectangle lies wholly inside the
            // view, so one partly outside is hidden.
            const bool inside = r.left >= view.left && r.right() <= view.right() &&
                                r.bottom >= view.bottom && r.top() <= view.top();
            item.node->set_visible(inside);
        }
    }
}

void Scroll::AddItem(kesto::lib3d::node::Node& node) {
    // Apply runs at once, so the new item takes the current offset immediately.
    items_.push_back(Item{&node, node.get_position(), false, {}});
    Apply(offset_);
}

void Scroll::AddItem(kesto::lib3d::node::Node& node, kesto::Rectf clip) {
    items_.push_back(Item{&node, node.get_position(), true, clip});
    Apply(offset_);
}

void Scroll::SetOffset(kesto::Vector2f offset) {
    // Cancels any easing so that a pending target does not pull the offset away again in Update.
    easing_ = false;
    Apply(offset);
}

void Scroll::ScrollTo(kesto::Vector2f offset) {
    // The target is limited here, but the offset only moves in later Update calls.
    target_ = Limit(offset);
    easing_ = true;
}

void Scroll::SetPage(int page) {
    if (!paging_ || page_size_.x <= 0)
        return;
    // Only negative pages are clamped here. Limit in ScrollTo keeps the offset inside the content.
    page = std::max(0, page);
    ScrollTo({float(page) * page_size_.x, offset_.y});
    if (page != page_) {
        page_ = page;
        page_changed_(page_);
    }
}

void Scroll::OnPress(Point p) {
    if (!IsEnabled())
        return;
    pressed_ = true;
    dragging_ = false;
    press_point_ = p;
    press_offset_ = offset_;
    // Samples from an earlier gesture must not feed this one's fling.
    samples_.clear();
}

void Scroll::OnMove(Point p) {
    if (!IsEnabled() || !pressed_)
        return;
    if (!dragging_) {
        const float dx = p.x - press_point_.x, dy = p.y - press_point_.y;
        // Until the threshold is passed, nothing moves and no samples are taken, so a tap leaves
        // the offset as it was.
        if (dx * dx + dy * dy <= kDragStartSquared)
            return;
        dragging_ = true;
        easing_ = false; // the finger holds the content now
    }
    samples_.push_back(Sample{time_, p});
    // At most 50 samples are kept, and the oldest is dropped first.
    if (samples_.size() > kMaxSamples)
        samples_.erase(samples_.begin());
    // Moving the finger 30 units right lowers the x offset by 30, so the content travels with the
    // finger.
    Apply({press_offset_.x - (p.x - press_point_.x), press_offset_.y - (p.y - press_point_.y)});
}

void Scroll::OnRelease(Point p) {
    if (!IsEnabled())
        return;
    const bool was_dragging = dragging_;
    pressed_ = false;
    dragging_ = false;
    if (!was_dragging) {
        samples_.clear();
        return;
    }
    kesto::Vector2f target = offset_;
    // A fling needs samples that span at least 0.01 s. Otherwise the target is the current offset
    // and the content comes to rest where it is.
    if (!samples_.empty() && samples_.back().time - samples_.front().time >= kMinSampleSpan) {
        // The newest sample at least 0.2 s old, or the oldest one.
        const Sample* reference = &samples_.front();
        for (auto it = samples_.rbegin(); it != samples_.rend(); ++it)
            if (time_ - it->time >= kReferenceAge) {
                reference = &*it;
                break;
            }
        const double elapsed = time_ - reference->time;
        if (elapsed > 0) {
            // If the finger moved 200 units left over 0.2 s, k is 0.6 / 0.2 = 3 and the target is
            // the offset plus 600. That is the release speed of 1000 per second carried on for 0.6
            // s.
            const float k = float(kFlingFactor / elapsed);
            target = {offset_.x - (p.x - reference->point.x) * k,
                      offset_.y - (p.y - reference->point.y) * k};
        }
    }
    samples_.clear();
    target = Limit(target);
    // With pages the content always comes to rest on one, and a fling
    // moves at most one page.
    if (paging_ && page_size_.x > 0) {
        // With 300-unit pages and a target x of 460: floor((460 + 150) / 300) = 2, so x rests at
        // 600. This rounds to the nearest page before the clamp to the current page plus or minus
        // one.
        int page = int(std::floor((target.x + page_size_.x / 2) / page_size_.x));
        page = std::clamp(page, page_ - 1, page_ + 1);
        page = std::max(page, 0);
        target.x = float(page) * page_size_.x;
        if (page != page_) {
            page_ = page;
            page_changed_(page_);
        }
    }
    // Limit again, because the page position may lie past the content's end.
    target_ = Limit(target);
    easing_ = true;
}

void Scroll::Update(double dt) {
    time_ += dt;
    if (easing_) {
        const float k = float(std::min(1.0, kEaseRate * dt));
        kesto::Vector2f next{offset_.x + (target_.x - offset_.x) * k,
                             offset_.y + (target_.y - offset_.y) * k};
        const float dx = target_.x - next.x, dy = target_.y - next.y;
        // Closer than one unit, the offset jumps to the target and easing stops; otherwise the
        // steps would keep shrinking without ever arriving.
        if (dx * dx + dy * dy < 1.0f) {
            next = target_;
            easing_ = false;
        }
        Apply(next);
    }
    ControlImpl::Update(dt);
}

} // namespace game::controls
