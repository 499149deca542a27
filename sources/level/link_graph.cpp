/*
 * Keeps the links between shapes: each Link pairs two shapes with a distance joint and, when a
 * layer is set, a picture, while every shape's neighbour list mirrors the links it takes part in.
 * MakeLink, Unlink and TransferLinks change links_ and the neighbour lists together and bump
 * version_. FormLinks links the close pairs LinkCandidates proposes, then hands it version_, so
 * the next search can tell these links from any other change. UpdatePictures moves each picture
 * only when its shapes' sprite positions changed. FindGroup walks the neighbour lists with an
 * explicit stack to collect a same-coloured group.
 */
#include "level/link_graph.h"

#include "level/level_context.h"
#include "level/shape.h"

#include "gameplay/balance.h"

#include "game/animation/animation_player.h"
#include "game/animation/base_animation.h"

#include "kesto/lib3d/scene/sprite.h"
#include "physics/joint.h"
#include "physics/world.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tarbell {

namespace {

namespace gc = gameplay_constants;

// Group of the looping link animation; Unlink stops it by this name before the death plays in
// kLinkDeathGroup.
const std::string kLinkGroup = "link";
const std::string kLinksAtlas = "data/shapes/links.atlas";
const std::string kLinkDeathGroup = "linkDeath";
constexpr float kLinkDepth = 11.0f;
constexpr float kPictureLength = 65.0f; // the picture's own length at scale 1
constexpr float kPictureThickness = 1.3f;

} // namespace

Link::~Link() = default;

// Candidates use the same reach as the longest rest length in RestLength.
LinkGraph::LinkGraph(LevelContext& level, float scale)
    : level_(level), scale_(scale), candidates_(gc::kLinkDistance * scale) {}

LinkGraph::~LinkGraph() {
    // Joints go before the shapes' bodies; pictures belong to the scene.
    links_.clear();
}

// Clamps the centre distance into [kLinkMinRestFactor x longest, longest]. For example, with a
// longest of 85, a distance of 100 gives a rest length of 85, and a distance inside the range is
// kept as it is.
float LinkGraph::RestLength(float distance) const {
    float longest = gc::kLinkDistance * scale_;
    float shortest = gc::kLinkMinRestFactor * longest;
    return std::min(std::max(distance, shortest), longest);
}

void LinkGraph::MakeJoint(Link& link) {
    kesto::Vector2f a = link.first->Position();
    kesto::Vector2f b = link.second->Position();
    float distance = std::hypot(a.x - b.x, a.y - b.y);
    physics::DistanceSettings settings;
    settings.length_pixels = RestLength(distance);
    settings.frequency_hz = gc::kLinkFrequencyHz;
    settings.damping_ratio = gc::kLinkDampingRatio;
    // The two linked shapes do not collide with each other while the joint holds them.
    settings.collide_connected = false;
    link.joint = std::make_unique<physics::DistanceJoint>(level_.World(), *link.first, *link.second,
                                                          settings);
}

void LinkGraph::MakeLink(Shape& a, Shape& b) {
    auto link = std::make_unique<Link>(a, b);
    // Without a layer the link has no picture, and PlacePicture then returns early.
    if (kesto::lib3d::node::Node* layer = layer_.get()) {
        auto* picture = new kesto::lib3d::node::Sprite(kesto::Atom("Link"), layer);
        link->picture.reset(picture);
        // The link's animations pick frames of its atlas.
        std::unique_ptr<game::BaseAnimation> step;
        if (level_.Pictures().Available(kLinksAtlas)) {
            level_.Pictures().SetAtlas(*picture, kLinksAtlas);
            step = level_.Pictures().AnimationStep(*picture, "shapes/link.anim");
        }
        // A missing atlas or animation leaves the picture still but does not stop the link.
        if (step) {
            step->SetLooped(true);
            level_.Animations().Play(kLinkGroup, std::move(step));
        }
    }
    MakeJoint(*link);
    PlacePicture(*link);
    links_.push_back(std::move(link));
    // Any change of version_ makes the next candidate search rescan, unless FormLinks reports the
    // new version itself.
    ++version_;
    // Lists gain each shape at most once, which keeps the two lists symmetric even for a pair
    // linked twice.
    if (std::find(a.neighbours_.begin(), a.neighbours_.end(), &b) == a.neighbours_.end())
        a.neighbours_.push_back(&b);
    if (std::find(b.neighbours_.begin(), b.neighbours_.end(), &a) == b.neighbours_.end())
        b.neighbours_.push_back(&a);
}

// By the invariant either list would answer; both are checked.
bool LinkGraph::AreLinked(const Shape& a, const Shape& b) const {
    auto contains = [](const Shape& owner, const Shape& other) {
        return std::find(owner.neighbours_.begin(), owner.neighbours_.end(), &other) !=
               owner.neighbours_.end();
    };
    return contains(a, b) || contains(b, a);
}

// Linear search over links_, matching the pair in either order.
std::vector<std::unique_ptr<Link>>::iterator LinkGraph::Find(const Shape& a, const Shape& b) {
    return std::find_if(links_.begin(), links_.end(), [&](const std::unique_ptr<Link>& link) {
        return (link->first == &a && link->second == &b) || (link->first == &b && link->second == &a);
    });
}

void LinkGraph::RemoveFrom(std::vector<Shape*>& list, const Shape* shape) {
    list.erase(std::remove(list.begin(), list.end(), shape), list.end());
}

// The version changes only when a Link is found. The neighbour entries are removed in every case,
// so lists that hold the pair without a Link are still cleared.
void LinkGraph::Unlink(Shape& a, Shape& b) {
    auto it = Find(a, b);
    if (it != links_.end()) {
        ++version_;
        std::unique_ptr<Link> link = std::move(*it);
        links_.erase(it);
        link->joint.reset();
        if (kesto::lib3d::node::Node* picture = link->picture.get()) {
            level_.Animations().Stop(picture, kLinkGroup);
            kesto::Vector3f p = picture->get_position();
            picture->set_position({p.x, p.y, kLinkDepth});
            // The detached picture is handed to the death animation, which owns the node from then
            // on. With no animation it is deleted here.
            std::unique_ptr<game::BaseAnimation> death;
            if (level_.Pictures().Available(kLinksAtlas))
                death = level_.Pictures().AnimationStep(*picture, "shapes/link_death.anim");
            if (death) {
                static_cast<game::NodeAnimation*>(death.get())->SetOwnsNode(true);
                level_.Animations().Play(kLinkDeathGroup, std::move(death));
            } else {
                delete picture;
            }
        }
    }
    RemoveFrom(a.neighbours_, &b);
    RemoveFrom(b.neighbours_, &a);
}

// Each Unlink removes the front entry from the shape's list, so the loop ends once all neighbours
// are gone.
void LinkGraph::UnlinkAll(Shape& shape) {
    while (!shape.neighbours_.empty())
        Unlink(shape, *shape.neighbours_.front());
}

void LinkGraph::TransferLinks(Shape& old, Shape& replacement) {
    if (old.neighbours_.empty())
        return;
    // The list is cleared after the move, because a moved-from vector is left in an unspecified
    // state.
    std::vector<Shape*> neighbours = std::move(old.neighbours_);
    old.neighbours_.clear();
    ++version_;
    for (Shape* n : neighbours) {
        // Links still name old, so Find matches them. The joint is rebuilt at the current
        // distance, and the NaN position forces PlacePicture to redraw the same picture.
        auto it = Find(old, *n);
        if (it != links_.end()) {
            Link& link = **it;
            link.joint.reset();
            link.placedFirst = {NAN, NAN};
            (link.first == &old ? link.first : link.second) = &replacement;
            MakeJoint(link);
        }
        std::vector<Shape*>& theirs = n->neighbours_;
        // The neighbour keeps its list order, with replacement taking old's slot.
        std::replace(theirs.begin(), theirs.end(), &old, &replacement);
        std::vector<Shape*>& mine = replacement.neighbours_;
        if (std::find(mine.begin(), mine.end(), n) == mine.end())
            mine.push_back(n);
    }
}

const std::vector<Shape*>& LinkGraph::Neighbours(const Shape& shape) const {
    return shape.neighbours_;
}

void LinkGraph::FormLinks(const std::vector<Shape*>& shapes) {
    // MakeLink does not call candidates_.Find, so the list stays valid through the loop.
    // CanLinkWith is still asked for each pair.
    for (const LinkCandidates::Pair& pair : candidates_.Find(shapes, *this)) {
        Shape& a = *shapes[static_cast<std::size_t>(pair.first)];
        Shape& b = *shapes[static_cast<std::size_t>(pair.second)];
        if (a.CanLinkWith(b)) {
            MakeLink(a, b);
            a.RefreshGroup();
        }
    }
    // The links just made count as known, so the next Find may reuse its anchors.
    candidates_.Linked(version_);
}

void LinkGraph::PlacePicture(Link& link) {
    kesto::Vector2f a = link.first->SpritePosition();
    kesto::Vector2f b = link.second->SpritePosition();
    // The NaN starting positions never compare equal, so a new or transferred link is always
    // placed once.
    if (a == link.placedFirst && b == link.placedSecond)
        return; // a settled field mostly stands still in whole pixels
    kesto::lib3d::node::Node* picture = link.picture.get();
    if (!picture)
        return;
    kesto::Vector2f d = a - b;
    // Both ends moved alike (or the pair slid along together): the same
    // length and angle, only another place.
    const bool reshaped = !(d == link.placedFirst - link.placedSecond);
    link.placedFirst = a;
    link.placedSecond = b;
    picture->set_position({(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, kLinkDepth});
    if (!reshaped)
        return;
    float length = std::hypot(d.x, d.y);
    picture->set_rotation({0, 0, std::atan2(d.y, d.x)});
    // The picture spans the gap between the insets. Two monsters (inset 18) 101 apart at scale 1
    // give (101 - 18 - 18) / 65 = 1.
    float stretch = (length - link.first->LinkInset() - link.second->LinkInset()) / (kPictureLength * scale_);
    picture->set_scale({stretch, kPictureThickness, 1.0f});
}

void LinkGraph::UpdatePictures() {
    for (const std::unique_ptr<Link>& link : links_)
        PlacePicture(*link);
}

std::vector<Shape*> FindGroup(const LinkGraph& links, Shape& s) {
    std::vector<Shape*> result{&s};
    // Most groups are a handful of shapes: they are searched in place, and
    // only a large group gets a set.
    constexpr std::size_t kSearchedInPlace = 24;
    // Built from result only once the group passes kSearchedInPlace; after that each new member is
    // added to it as well.
    std::unordered_set<const Shape*> member;
    auto isMember = [&](const Shape* shape) {
        if (result.size() <= kSearchedInPlace)
            return std::find(result.begin(), result.end(), shape) != result.end();
        if (member.empty())
            member.insert(result.begin(), result.end());
        return member.contains(shape);
    };
    // Depth first, exactly as a recursive walk would enter the shapes.
    struct Frame {
        Shape* shape;
        std::size_t next;
    };
    std::vector<Frame> stack{{&s, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const std::vector<Shape*>& neighbours = links.Neighbours(*top.shape);
        // A frame whose neighbours are all tried is popped, which resumes its parent where it left
        // off.
        if (top.next >= neighbours.size()) {
            stack.pop_back();
            continue;
        }
        Shape* n = neighbours[top.next++];
        int colour = top.shape->Colour();
        // A neighbour is entered only if IsKind(0) holds for it, the expanding shape's colour is
        // at least 0, the colours match and it is not yet in result.
        if (n->IsKind(0) && colour >= 0 && n->Colour() == colour && !isMember(n)) {
            if (!member.empty())
                member.insert(n);
            result.push_back(n);
            stack.push_back({n, 0});
        }
    }
    return result;
}

} // namespace tarbell
