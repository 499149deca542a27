#include "level/link_candidates.h"

#include "level/link_graph.h"
#include "level/shape.h"

#include <algorithm>
#include <cmath>

namespace tarbell {

namespace {

// How far a shape may stray from its anchor (as a share of the reach)
// before it is checked on its own.
constexpr float kSlackShare = 0.15f;
// Widens the watch distance and the cells well beyond float rounding, so
// that a pair passing a distance test can never lie two cells apart.
constexpr float kMargin = 1.001f;

// Sorts a short list (a shape's few partners).
void SortShort(std::vector<int>& list) {
    for (std::size_t k = 1; k < list.size(); ++k) {
        int value = list[k];
        std::size_t at = k;
        for (; at > 0 && list[at - 1] > value; --at)
            list[at] = list[at - 1];
        list[at] = value;
    }
}

int Place(float v, double low, double cell, int cells) {
    double f = (static_cast<double>(v) - low) / cell;
    if (!(f >= 0)) // below the grid, or not a number
        return 0;
    return f < cells ? static_cast<int>(f) : cells - 1;
}

} // namespace

LinkCandidates::LinkCandidates(float reach) : reach2_(reach * reach) {
    const float slack = reach * kSlackShare;
    slack2_ = slack * slack;
    const float watch = (reach + 2 * slack) * kMargin;
    watch2_ = watch * watch;
    baseCell_ = static_cast<double>(watch) * kMargin;
    if (!(baseCell_ > 0))
        baseCell_ = 1;
}

int LinkCandidates::CellX(float x) const {
    return Place(x, minX_, cell_, width_);
}

int LinkCandidates::CellY(float y) const {
    return Place(y, minY_, cell_, height_);
}

bool LinkCandidates::Close(int i, int j, float distance2) const {
    // The earlier shape first, exactly as a scan of every pair computes it.
    const Point& a = now_[static_cast<std::size_t>(i)];
    const Point& b = now_[static_cast<std::size_t>(j)];
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy <= distance2;
}

const std::vector<LinkCandidates::Pair>& LinkCandidates::Find(const std::vector<Shape*>& shapes,
                                                              const LinkGraph& links) {
    const std::size_t n = shapes.size();
    now_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        now_[i] = {shapes[i]->X(), shapes[i]->Y()};
    found_.clear();
    fullScan_ = !FollowAnchors(shapes, links);
    if (fullScan_)
        ScanAll(shapes, links);
    return found_;
}

bool LinkCandidates::FollowAnchors(const std::vector<Shape*>& shapes, const LinkGraph& links) {
    if (!scanned_ || links.Version() != version_ || shapes != anchorShapes_)
        return false;
    const std::size_t n = shapes.size();
    const std::size_t most = std::max<std::size_t>(8, n / 16);
    moving_.assign(n, 0);
    movers_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        float dx = now_[i].x - anchors_[i].x, dy = now_[i].y - anchors_[i].y;
        if (!(dx * dx + dy * dy <= slack2_)) { // beyond the slack, or not a number
            if (movers_.size() == most)
                return false;
            moving_[i] = 1;
            movers_.push_back(static_cast<int>(i));
        }
    }
    auto linked = [&](int i, int j) {
        return links.AreLinked(*shapes[static_cast<std::size_t>(i)],
                               *shapes[static_cast<std::size_t>(j)]);
    };

    // Two shapes within the slack of their anchors are within reach only if
    // their anchors were within the watch distance.
    for (const Pair& pair : watch_)
        if (!moving_[static_cast<std::size_t>(pair.first)] &&
            !moving_[static_cast<std::size_t>(pair.second)] &&
            Close(pair.first, pair.second, reach2_) && !linked(pair.first, pair.second))
            found_.push_back(pair);
    if (movers_.empty())
        return true;

    // A shape on the move against the anchors of the shapes that stayed
    // (reach plus slack is less than a cell), then the movers among
    // themselves.
    for (int m : movers_) {
        const Point& p = now_[static_cast<std::size_t>(m)];
        const int cx = CellX(p.x), cy = CellY(p.y);
        for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, height_ - 1); ++y) {
            const int first = y * width_ + std::max(cx - 1, 0);
            const int last = y * width_ + std::min(cx + 1, width_ - 1);
            const int* k = cellShapes_.data() + cellStarts_[static_cast<std::size_t>(first)];
            const int* end = cellShapes_.data() + cellStarts_[static_cast<std::size_t>(last) + 1];
            for (; k != end; ++k) {
                const int j = *k;
                if (moving_[static_cast<std::size_t>(j)])
                    continue;
                Pair pair = m < j ? Pair{m, j} : Pair{j, m};
                if (Close(pair.first, pair.second, reach2_) && !linked(pair.first, pair.second))
                    found_.push_back(pair);
            }
        }
    }
    for (std::size_t a = 0; a < movers_.size(); ++a)
        for (std::size_t b = a + 1; b < movers_.size(); ++b)
            if (Close(movers_[a], movers_[b], reach2_) && !linked(movers_[a], movers_[b]))
                found_.push_back({movers_[a], movers_[b]});
    std::sort(found_.begin(), found_.end());
    return true;
}

void LinkCandidates::ScanAll(const std::vector<Shape*>& shapes, const LinkGraph& links) {
    const std::size_t n = shapes.size();
    anchorShapes_.assign(shapes.begin(), shapes.end());
    anchors_.resize(n);
    watch_.clear();
    scanned_ = true;
    version_ = links.Version();

    // The grid covers the shapes with finite positions. A shape flung far
    // away must not make it huge: cells double until there are at most a
    // few per shape. Shapes beyond the grid join its edge cells, which
    // keeps every close pair within one cell of each other.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Point& p : now_) {
        if (std::isfinite(p.x)) {
            minX = std::min(minX, static_cast<double>(p.x));
            maxX = std::max(maxX, static_cast<double>(p.x));
        }
        if (std::isfinite(p.y)) {
            minY = std::min(minY, static_cast<double>(p.y));
            maxY = std::max(maxY, static_cast<double>(p.y));
        }
    }
    if (!(minX <= maxX))
        minX = maxX = 0;
    if (!(minY <= maxY))
        minY = maxY = 0;
    const double most = 4.0 * static_cast<double>(n) + 64.0;
    double columns = 0, rows = 0;
    cell_ = baseCell_;
    for (;;) {
        columns = std::floor((maxX - minX) / cell_) + 1;
        rows = std::floor((maxY - minY) / cell_) + 1;
        if (columns * rows <= most)
            break;
        cell_ *= 2;
    }
    minX_ = minX;
    minY_ = minY;
    width_ = static_cast<int>(columns);
    height_ = static_cast<int>(rows);

    // Shapes sorted into cells (a counting sort: within a cell they stay in
    // list order).
    cellStarts_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        Spot& spot = anchors_[i];
        spot = {now_[i].x, now_[i].y, CellX(now_[i].x), CellY(now_[i].y)};
        ++cellStarts_[static_cast<std::size_t>(spot.cellY * width_ + spot.cellX) + 1];
    }
    for (std::size_t c = 1; c < cellStarts_.size(); ++c)
        cellStarts_[c] += cellStarts_[c - 1];
    cellShapes_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        int& next =
            cellStarts_[static_cast<std::size_t>(anchors_[i].cellY * width_ + anchors_[i].cellX)];
        cellShapes_[static_cast<std::size_t>(next++)] = static_cast<int>(i);
    }
    // Filling moved each start to the next cell's: step them back.
    for (std::size_t c = cellStarts_.size() - 1; c > 0; --c)
        cellStarts_[c] = cellStarts_[c - 1];
    cellStarts_[0] = 0;

    for (std::size_t i = 0; i < n; ++i) {
        const Spot& a = anchors_[i];
        partners_.clear();
        for (int y = std::max(a.cellY - 1, 0); y <= std::min(a.cellY + 1, height_ - 1); ++y) {
            const int first = y * width_ + std::max(a.cellX - 1, 0);
            const int last = y * width_ + std::min(a.cellX + 1, width_ - 1);
            const int* k = cellShapes_.data() + cellStarts_[static_cast<std::size_t>(first)];
            const int* end = cellShapes_.data() + cellStarts_[static_cast<std::size_t>(last) + 1];
            for (; k != end; ++k)
                if (static_cast<std::size_t>(*k) > i && Close(static_cast<int>(i), *k, watch2_))
                    partners_.push_back(*k);
        }
        SortShort(partners_);
        for (int j : partners_) {
            if (links.AreLinked(*shapes[i], *shapes[static_cast<std::size_t>(j)]))
                continue;
            watch_.push_back({static_cast<int>(i), j});
            if (Close(static_cast<int>(i), j, reach2_))
                found_.push_back(watch_.back());
        }
    }
}

} // namespace tarbell
