#pragma once
// The springs between shapes, and the groups they make.
//
// Any two shapes whose centres come within 85 x scale of each other are
// tied by a Link: a Box2D distance joint working as a soft spring, and a
// small picture stretched between the two. Links never break by distance;
// they go only when one of their shapes dies (or is replaced). A group is
// the set of same-coloured shapes connected through links.
//
// Invariant: b is in the neighbour list of a exactly when a is in the list
// of b, exactly when one Link joins a and b. Lists keep link-creation order;
// each shape carries its own list, which only the graph changes.
//
// The graph lives as long as its level; main thread only.

#include "level/link_candidates.h"

#include "physics/joint.h"

#include "kesto/animate/target.h"
#include "kesto/lib3d/node/node.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace game {
class AnimationPlayer;
}

namespace tarbell {

class LevelContext;
class Shape;
class LevelPictures;

class Link {
public:
    Link(Shape& first, Shape& second) : first(&first), second(&second) {}
    ~Link();
    Shape* first;
    Shape* second;
    std::unique_ptr<physics::DistanceJoint> joint;
    kesto::animate::TargetRef<kesto::lib3d::node::Node> picture; // "Link" under the layer
    // Where the picture was last placed from; it moves only when they do.
    kesto::Vector2f placedFirst{NAN, NAN}, placedSecond{NAN, NAN};
};

class LinkGraph {
public:
    LinkGraph(LevelContext& level, float scale);
    ~LinkGraph();
    LinkGraph(const LinkGraph&) = delete;
    LinkGraph& operator=(const LinkGraph&) = delete;

    // The scene node link pictures are made under; without one links have
    // no picture.
    void SetLayer(kesto::lib3d::node::Node* layer) { layer_.reset(layer); }

    void MakeLink(Shape& a, Shape& b);
    bool AreLinked(const Shape& a, const Shape& b) const;
    // Plays the link's death and deletes it; nothing when not linked.
    void Unlink(Shape& a, Shape& b);
    void UnlinkAll(Shape& shape);
    // Gives every link of old to replacement (a new joint, the same picture).
    void TransferLinks(Shape& old, Shape& replacement);
    // The shape's neighbours in link-creation order (empty when none).
    const std::vector<Shape*>& Neighbours(const Shape& shape) const;

    // Every pair of shapes (in list order) close enough and willing is
    // linked; each new link refreshes the earlier shape's group. Pairs
    // already linked are not asked (CanLinkWith refuses them anyway).
    void FormLinks(const std::vector<Shape*>& shapes);
    // Places every link picture between its shapes.
    void UpdatePictures();

    std::size_t LinkCount() const { return links_.size(); }
    // Changes whenever a link is made, dropped or handed over.
    std::uint64_t Version() const { return version_; }
    const std::vector<std::unique_ptr<Link>>& Links() const { return links_; }

    // The rest length of a new link for a centre distance (field units).
    float RestLength(float distance) const;

private:
    void MakeJoint(Link& link);
    void PlacePicture(Link& link);
    std::vector<std::unique_ptr<Link>>::iterator Find(const Shape& a, const Shape& b);
    static void RemoveFrom(std::vector<Shape*>& list, const Shape* shape);

    LevelContext& level_;
    float scale_;
    std::uint64_t version_ = 0;
    std::vector<std::unique_ptr<Link>> links_; // creation order
    kesto::animate::TargetRef<kesto::lib3d::node::Node> layer_;
    LinkCandidates candidates_; // close pairs for FormLinks
};

// The shapes reached from s through links: s first, then every coloured
// neighbour of the colour of the shape being expanded, depth first in
// neighbour order. A shape that is not coloured may start the walk but is
// never entered.
std::vector<Shape*> FindGroup(const LinkGraph& links, Shape& s);

} // namespace tarbell
