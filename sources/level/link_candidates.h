#pragma once
// The pairs of shapes that may link in a frame: those within reach of each
// other and not yet linked, in the order a scan of every pair (a before b,
// in list order) meets them.
//
// A full scan sorts the shapes into a grid of cells a little wider than the
// reach plus twice a slack, and keeps every unlinked pair within that wider
// distance (the watch list) with each shape's position (its anchor). Later
// frames reuse it while the shape list and the links stay as they were:
// shapes still within the slack of their anchors can only have come within
// reach of a pair on the watch list, and the few shapes that moved further
// are checked against the anchors' grid and against each other. A settled
// field so costs one pass over the shapes per frame; a changed list or
// link, or too many shapes on the move, brings a full scan.
//
// Scratch space is kept between frames, so a frame allocates nothing once
// the field has stopped growing. Main thread only.

#include <cstdint>
#include <vector>

namespace tarbell {

class LinkGraph;
class Shape;

class LinkCandidates {
public:
    struct Pair {
        int first, second; // indices into the shape list, first < second
        bool operator==(const Pair&) const = default;
        auto operator<=>(const Pair&) const = default;
    };

    // reach: the longest centre distance of a link (field units).
    explicit LinkCandidates(float reach);

    // Every pair within reach now and not linked in links, ordered by first
    // and then second. The list is valid until the next call.
    const std::vector<Pair>& Find(const std::vector<Shape*>& shapes, const LinkGraph& links);
    // The caller has linked some of the pairs found: links.Version() after
    // that, so that the next Find knows no other change happened.
    void Linked(std::uint64_t version) { version_ = version; }

    // Whether the last Find scanned every shape (for tests and benchmarks).
    bool LastWasFullScan() const { return fullScan_; }

private:
    struct Point {
        float x, y;
    };
    struct Spot {
        float x, y;
        int cellX, cellY;
    };
    void ScanAll(const std::vector<Shape*>& shapes, const LinkGraph& links);
    bool FollowAnchors(const std::vector<Shape*>& shapes, const LinkGraph& links);
    int CellX(float x) const;
    int CellY(float y) const;
    bool Close(int i, int j, float distance2) const;

    float reach2_;
    float slack2_;
    float watch2_;        // (reach + 2 slack) squared, with a margin
    double baseCell_ = 1; // a little wider than reach + 2 slack
    double cell_ = 1, minX_ = 0, minY_ = 0;
    int width_ = 0, height_ = 0;

    bool scanned_ = false;
    bool fullScan_ = false;
    std::uint64_t version_ = 0;
    std::vector<Shape*> anchorShapes_; // the list at the last full scan
    std::vector<Spot> anchors_;        // positions and cells at the last full scan
    std::vector<int> cellStarts_;      // where each cell's shapes begin in cellShapes_
    std::vector<int> cellShapes_;      // shape indices, cell by cell, ascending within a cell
    std::vector<Pair> watch_;          // unlinked pairs then within the watch distance

    std::vector<Point> now_;    // positions of this frame
    std::vector<char> moving_;  // 1 for shapes beyond the slack of their anchors
    std::vector<int> movers_;   // their indices
    std::vector<int> partners_; // one shape's close shapes later in the list
    std::vector<Pair> found_;   // what Find answers
};

} // namespace tarbell
