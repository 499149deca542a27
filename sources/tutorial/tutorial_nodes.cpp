/*
 * Defines the two scene node types of tutorial hints and registers them by name. TutorialNode
 * reads its child elements into its public fields through small XML handlers and then lays itself
 * out when the element ends. Layout builds nine frame sprites, plus an arrow sprite when one is
 * configured, from the frame atlas. It sizes them round the content rectangle widened by the
 * padding, the minimum size and the corner size. TutorialCircle adds a centred circle picture and
 * four large darkening pieces round it, once. Pieces are found again by child name, so a second
 * Layout or a clone reuses them instead of adding more.
 */
#include "tutorial/tutorial_nodes.h"

#include "kesto/lib3d/scene/sprite.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/xml/convert.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace tarbell {

namespace {

using kesto::Atom;
using kesto::FilesystemString;
using kesto::Rectf;
using kesto::Vector2f;
using kesto::Vector3f;
using kesto::lib3d::node::Node;
using kesto::lib3d::node::Sprite;

// The frame pieces and every arrow type are frames of this one atlas.
constexpr const char* kFrameAtlas = "data/tutorials/frame.atlas";
constexpr const char* kCirclePicture = "data/tutorials/circle";
constexpr const char* kFadePicture = "data/tutorials/fade";
// Depth of the pieces behind the content (larger is farther).
constexpr float kPieceDepth = 0.3f;
// Nearer than the frame pieces (0.3), so the arrow's base is drawn over the border it overlaps by
// SideWidth and no seam shows.
constexpr float kArrowDepth = 0.2f;

// A child element that carries its data in one attribute "Value".
class ValueElement : public kesto::xml::ObjectANSI {
public:
    // Any attribute other than Value is refused by returning false. The read_ callback decides
    // whether the value itself is accepted.
    explicit ValueElement(std::function<bool(std::string_view)> read) : read_(std::move(read)) {}
    bool OnAttribute(kesto::xml::Provider&, std::string_view name,
                     std::string_view value) override {
        return name == "Value" && read_(value);
    }

private:
    std::function<bool(std::string_view)> read_;
};

// Writes straight into the TutorialNode's arrow. Type must be non-empty, and any attribute it does
// not know is refused.
class ArrowElement : public kesto::xml::ObjectANSI {
public:
    explicit ArrowElement(TutorialNode::Arrow& arrow) : arrow_(arrow) {}
    bool OnAttribute(kesto::xml::Provider&, std::string_view name,
                     std::string_view value) override {
        if (name == "Type")
            return !value.empty() && kesto::xml::convert(value, arrow_.type);
        if (name == "Anchor")
            return kesto::xml::convert(value, arrow_.anchor);
        if (name == "X")
            return kesto::xml::convert(value, arrow_.x);
        if (name == "SideWidth")
            return kesto::xml::convert(value, arrow_.sideWidth);
        return false;
    }

private:
    TutorialNode::Arrow& arrow_;
};

// "Content" holds exactly one node of any registered type.
class ContentElement : public kesto::xml::ObjectANSI {
public:
    // content_ refers to the owning TutorialNode's own field, so the node made here is the one the
    // box later lays itself round.
    ContentElement(Node& owner, Node*& content) : owner_(owner), content_(content) {}
    bool OnNode(kesto::xml::Provider& provider, std::string_view name) override {
        if (content_)
            return false; // one content node per box
        // create_node returns null for a type name that is not registered, and the element is then
        // refused.
        Node* child = kesto::lib3d::node::create_node(&owner_, Atom(name));
        if (!child)
            return false;
        content_ = child;
        return provider.ParseObject(*child);
    }

private:
    Node& owner_;
    Node*& content_;
};

// For "22 18 22 18" this gives left 22, top 18, right 22, bottom 18. A missing space or a piece
// that does not read returns false.
bool ReadPadding(std::string_view text, int (&out)[4]) {
    // Four whole numbers separated by single spaces.
    int values[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three numbers end at the next space; the fourth runs to the end of the text.
        std::size_t end = i < 3 ? text.find(' ', start) : text.size();
        if (end == std::string_view::npos)
            return false;
        if (!kesto::xml::convert(text.substr(start, end - start), values[i]))
            return false;
        start = end + 1;
    }
    // out is only written once all four numbers have read, so a refused Padding leaves the old
    // padding in place.
    std::copy(std::begin(values), std::end(values), std::begin(out));
    return true;
}

// Reuses a Sprite child of that name when there is one, and otherwise makes a new Sprite as a
// child of owner.
Sprite& Piece(Node& owner, const char* name) {
    if (auto* found = dynamic_cast<Sprite*>(owner.find_node(Atom(name), false)))
        return *found;
    return *new Sprite(Atom(name), &owner);
}

void Place(Sprite& sprite, Vector2f anchor, float x, float y, float depth) {
    sprite.set_anchor(anchor);
    // x and y are rounded to whole pixels so the edges of adjacent pieces meet exactly. Depth
    // keeps its fraction.
    sprite.set_position({std::round(x), std::round(y), depth});
}

// Stretches a piece; a piece with no room left is hidden (a size of 0 would
// mean the frame's own size).
void Stretch(Sprite& sprite, float width, float height) {
    // A width of 0.4 rounds to 0, so the piece is hidden but still given size 1 rather than 0.
    int w = static_cast<int>(std::lround(width)), h = static_cast<int>(std::lround(height));
    sprite.set_visible(w > 0 && h > 0);
    sprite.set_size(std::max(w, 1), std::max(h, 1));
}

} // namespace

// ---- TutorialNode -------------------------------------------------------------------

TutorialNode::TutorialNode(Atom name, Node* parent) : Node(name, parent) {}

// content_ is not copied here, because it would point into the other node's children. clone sets
// it afterwards.
TutorialNode::TutorialNode(const TutorialNode& other, std::nullptr_t)
    : Node(other, nullptr), minimumSize(other.minimumSize), alignment(other.alignment),
      arrow(other.arrow), box_(other.box_) {
    std::copy(std::begin(other.padding), std::end(other.padding), std::begin(padding));
}

Atom TutorialNode::get_type() const {
    return Atom("TutorialNode");
}

std::unique_ptr<Node> TutorialNode::clone() const {
    std::unique_ptr<TutorialNode> copy(new TutorialNode(*this, nullptr));
    clone_children_into(*copy);
    // Relies on clone_children_into keeping child order. The content's index in this node picks
    // the matching child in the copy.
    for (std::size_t i = 0; i < child_count(); ++i)
        if (child(i) == content_)
            copy->content_ = copy->child(i);
    return copy;
}

Node* TutorialNode::create(Node* parent, Atom name) {
    return new TutorialNode(name, parent);
}

// Each child element of a TutorialNode is read by its own handler. Names not listed here go to
// Node, so ordinary node children still load.
bool TutorialNode::OnNode(kesto::xml::Provider& provider, std::string_view name) {
    if (name == "MinimumSize") {
        ValueElement element(
            [this](std::string_view v) { return kesto::xml::convert(v, minimumSize); });
        return provider.ParseObject(element);
    }
    if (name == "Alignment") {
        ValueElement element(
            [this](std::string_view v) { return kesto::xml::convert(v, alignment); });
        return provider.ParseObject(element);
    }
    if (name == "Padding") {
        ValueElement element([this](std::string_view v) { return ReadPadding(v, padding); });
        return provider.ParseObject(element);
    }
    if (name == "Arrow") {
        // emplace replaces any earlier Arrow element of the same node with a fresh one built from
        // defaults.
        arrow.emplace();
        ArrowElement element(*arrow);
        // An Arrow with no Type attribute is refused, because the type is both the atlas frame and
        // the side.
        return provider.ParseObject(element) && !arrow->type.str().empty();
    }
    if (name == "Content") {
        ContentElement element(*this, content_);
        return provider.ParseObject(element);
    }
    return Node::OnNode(provider, name);
}

// Layout runs only after the base has finished the element, so Content, Padding and the other
// settings have all been read.
bool TutorialNode::OnEndNode(kesto::xml::Provider& provider) {
    if (!Node::OnEndNode(provider))
        return false;
    Layout();
    return true;
}

// Without content the rectangle is empty at the origin, and the box then comes from the minimum
// size and the corners alone.
Rectf TutorialNode::ContentRect() const {
    if (!content_)
        return {};
    const Vector3f at = content_->get_position();
    Rectf rect;
    // A Text's rectangle is local to the text, so it is shifted by the text's position. A Sprite's
    // bounds are already in this node's units and are returned unshifted.
    if (auto* text = dynamic_cast<kesto::lib3d::node::Text*>(content_))
        rect = text->get_text_rect();
    else if (auto* sprite = dynamic_cast<Sprite*>(content_))
        return sprite->get_bounds(); // already in this node's units
    return {at.x + rect.left, at.y + rect.bottom, rect.width, rect.height};
}

// Pieces already present, from a clone or an earlier Layout, are kept as they are and only missing
// ones are made.
void TutorialNode::BuildPieces() {
    const char* names[] = {"Fill",  "CornerLB", "CornerLT", "CornerRB", "CornerRT",
                           "SideB", "SideT",    "SideR",    "SideL"};
    const char* frames[] = {"fill",  "cornerLB", "cornerLT", "cornerRB", "cornerRT",
                            "sideB", "sideT",    "sideR",    "sideL"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (find_node(Atom(names[i]), false))
            continue;
        Sprite& piece = Piece(*this, names[i]);
        piece.set_atlas(FilesystemString(kFrameAtlas));
        piece.set_frame(Atom(frames[i]));
    }
    // The arrow sprite's frame is set only when it is first made, so a different arrow type later
    // does not change an existing Arrow child.
    if (arrow && !find_node(Atom("Arrow"), false)) {
        Sprite& piece = Piece(*this, "Arrow");
        piece.set_atlas(FilesystemString(kFrameAtlas));
        piece.set_frame(arrow->type);
    }
}

void TutorialNode::Layout() {
    BuildPieces();
    auto& cornerLB = Piece(*this, "CornerLB");
    // The bottom-left corner's size stands for all four corners and sets the thickness of the
    // sides.
    const Vector2f corner = cornerLB.get_size();

    const Rectf content = ContentRect();
    // Padding is laid out left, top, right, bottom: index 0 and 2 widen the box, while 1 and 3
    // heighten it.
    float width = content.width + padding[0] + padding[2];
    float height = content.height + padding[1] + padding[3];
    float left = content.left - padding[0];
    float bottom = content.bottom - padding[3];
    // Example: content 200 wide with padding 22 and 22 gives 244. With a minimum of 260 and
    // 16-pixel corners, the box is 260 wide. Never less than two corners, so the middle width and
    // height do not go below zero.
    const float wantW = std::max({minimumSize.x, 2 * corner.x, width});
    const float wantH = std::max({minimumSize.y, 2 * corner.y, height});
    // The extra width is shared out by alignment. With 16 extra pixels and alignment 0.5, the left
    // edge moves 8 pixels further left and the content stays centred.
    left -= (wantW - width) * alignment.x;
    bottom -= (wantH - height) * alignment.y;
    left = std::round(left);
    bottom = std::round(bottom);
    box_ = {left, bottom, std::round(wantW), std::round(wantH)};

    const float L = box_.left, B = box_.bottom, R = box_.right(), T = box_.top();
    // midW and midH are what remains between the corners, and they size the sides and the fill.
    const float midW = box_.width - 2 * corner.x, midH = box_.height - 2 * corner.y;
    Place(cornerLB, {0, 0}, L, B, kPieceDepth);
    Place(Piece(*this, "CornerLT"), {0, 1}, L, T, kPieceDepth);
    Place(Piece(*this, "CornerRB"), {1, 0}, R, B, kPieceDepth);
    Place(Piece(*this, "CornerRT"), {1, 1}, R, T, kPieceDepth);
    Sprite& sideB = Piece(*this, "SideB");
    Place(sideB, {0, 0}, L + corner.x, B, kPieceDepth);
    Stretch(sideB, midW, corner.y);
    Sprite& sideT = Piece(*this, "SideT");
    Place(sideT, {0, 1}, L + corner.x, T, kPieceDepth);
    Stretch(sideT, midW, corner.y);
    Sprite& sideL = Piece(*this, "SideL");
    Place(sideL, {0, 0}, L, B + corner.y, kPieceDepth);
    Stretch(sideL, corner.x, midH);
    Sprite& sideR = Piece(*this, "SideR");
    Place(sideR, {1, 0}, R, B + corner.y, kPieceDepth);
    Stretch(sideR, corner.x, midH);
    Sprite& fill = Piece(*this, "Fill");
    Place(fill, {0, 0}, L + corner.x, B + corner.y, kPieceDepth);
    Stretch(fill, midW, midH);

    if (!arrow)
        return;
    Sprite& tip = Piece(*this, "Arrow");
    const std::string side = arrow->type.str();
    const float inset = static_cast<float>(arrow->sideWidth);
    // Example: L = -130, a box 260 wide, Anchor 0.5 and X = -40 give alongX = -130 + 130 - 40 =
    // -40. Both the horizontal and the vertical positions add the same X.
    const float alongX = L + arrow->anchor * box_.width + arrow->x;
    const float alongY = B + arrow->anchor * box_.height + arrow->x;
    // The side comes from the last letter of the type: T, L or R. Any other ending, "arrowB"
    // included, puts the arrow on the bottom edge hanging downwards.
    if (side.ends_with('T'))
        Place(tip, {0.5f, 0}, alongX, T - inset, kArrowDepth);
    else if (side.ends_with('L'))
        Place(tip, {1, 0.5f}, L + inset, alongY, kArrowDepth);
    else if (side.ends_with('R'))
        Place(tip, {0, 0.5f}, R - inset, alongY, kArrowDepth);
    else
        Place(tip, {0.5f, 1}, alongX, B + inset, kArrowDepth);
}

// Two opposite corners are transformed, and min and abs keep the width and height positive even
// when a parent mirrors the node.
Rectf TutorialNode::WorldBox() const {
    const kesto::Matrix4 world = compute_world_matrix();
    Vector3f a = world.transform_point({box_.left, box_.bottom, 0});
    Vector3f b = world.transform_point({box_.right(), box_.top(), 0});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// ---- TutorialCircle -----------------------------------------------------------------

TutorialCircle::TutorialCircle(Atom name, Node* parent) : Node(name, parent) {}

TutorialCircle::TutorialCircle(const TutorialCircle& other, std::nullptr_t)
    : Node(other, nullptr), width(other.width), height(other.height) {}

Atom TutorialCircle::get_type() const {
    return Atom("TutorialCircle");
}

std::unique_ptr<Node> TutorialCircle::clone() const {
    std::unique_ptr<TutorialCircle> copy(new TutorialCircle(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

Node* TutorialCircle::create(Node* parent, Atom name) {
    return new TutorialCircle(name, parent);
}

// Negative sizes are refused. Other attributes go to Node so the usual node attributes still read.
bool TutorialCircle::OnAttribute(kesto::xml::Provider& provider, std::string_view name,
                                 std::string_view value) {
    if (name == "Width")
        return kesto::xml::convert(value, width) && width >= 0;
    if (name == "Height")
        return kesto::xml::convert(value, height) && height >= 0;
    return Node::OnAttribute(provider, name, value);
}

// The circle is built once the base has finished the element, so Width and Height are known by
// then.
bool TutorialCircle::OnEndNode(kesto::xml::Provider& provider) {
    if (!Node::OnEndNode(provider))
        return false;
    Layout();
    return true;
}

void TutorialCircle::Layout() {
    // The existing "Circle" guard keeps clones and repeated calls from stacking a second set of
    // pieces, and it also keeps them from resizing the old one.
    if (find_node(Atom("Circle"), false))
        return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    auto add = [this](const char* name, const char* picture, Vector2f anchor, Vector2f at, int pw,
                      int ph) {
        auto* sprite = new Sprite(Atom(name), this);
        sprite->set_src(FilesystemString(picture));
        sprite->set_anchor(anchor);
        sprite->set_position({at.x, at.y, 0});
        sprite->set_size(pw, ph);
    };
    // The circle is Width by Height, centred on the node's origin.
    add("Circle", kCirclePicture, {0.5f, 0.5f}, {0, 0}, width, height);
    // The left and right pieces run 2000 pixels outwards from the circle's sides at its height.
    // The pieces above and below are 4000 wide, so they also cover the corners.
    add("FadeLeft", kFadePicture, {1, 0.5f}, {-w / 2, 0}, 2000, height);
    add("FadeRight", kFadePicture, {0, 0.5f}, {w / 2, 0}, 2000, height);
    add("FadeAbove", kFadePicture, {0.5f, 0}, {0, h / 2}, 4000, 2000);
    add("FadeBelow", kFadePicture, {0.5f, 1}, {0, -h / 2}, 4000, 2000);
}

// Must run before a scene naming TutorialNode or TutorialCircle is loaded, so that create_node can
// find them.
void RegisterTutorialNodeTypes() {
    kesto::lib3d::node::register_node_type(Atom("TutorialNode"), &TutorialNode::create);
    kesto::lib3d::node::register_node_type(Atom("TutorialCircle"), &TutorialCircle::create);
}

} // namespace tarbell
