#pragma once
// The two node types of hint scenes.
//
// "TutorialNode" is the framed box of a hint: a rounded box stretched from
// the pieces of the atlas "data/tutorials/frame.atlas" round a content node
// (usually a Text), with an arrow on one side pointing at what the hint is
// about. Its child elements in a scene file:
//
//     <TutorialNode Name="Frame" Position="0,120,2">
//       <MinimumSize Value="260,90"/>        box size at least, pixels
//       <Alignment Value="0.5,0.5"/>         where the content sits in a box
//                                            the minimum size made larger
//                                            (0 left/bottom .. 1 right/top)
//       <Padding Value="22 18 22 18"/>       left top right bottom, pixels
//       <Arrow Type="arrowB" Anchor="0.5" X="-40" SideWidth="5"/>
//       <Content>
//         <Text Name="Text" Font="data/fonts/body.font" TextId="hint_click"
//               Alignment="CENTER" VAlignment="MIDDLE" MaxWidth="320"/>
//       </Content>
//     </TutorialNode>
//
// The arrow's Type is an arrow frame of the atlas and also says the side:
// "arrowB" sits on the bottom edge pointing down, "arrowT" top, "arrowL"
// left, "arrowR" right. Along that side it sits at Anchor (0 = left or
// bottom end, 1 = right or top end) plus X pixels; its base reaches
// SideWidth pixels into the box so that it joins the border without a seam.
// The pieces are children named "Fill", "CornerLB", "CornerLT", "CornerRB",
// "CornerRT", "SideB", "SideT", "SideR", "SideL" and "Arrow", drawn behind
// the content. The box is laid out when the element ends and again by
// Layout() (after the text service has filled the text in).
//
// "TutorialCircle" darkens the whole screen except a circle: attributes
// "Width" and "Height" (pixels). When first laid out it adds the picture
// "data/tutorials/circle" as "Circle" (Width x Height, centred on the node)
// and four pieces of "data/tutorials/fade" round it, reaching far past any
// screen. A node that already has a "Circle" child is not built again.
//
// Units: scene pixels, y up. Main thread only.

#include "kesto/lib3d/node/node.h"

#include <optional>

namespace tarbell {

// The arrow of a hint box (see above).
struct TutorialArrow {
    kesto::Atom type; // the atlas frame, which names the side too
    float anchor = 0.5f;
    int x = 0;
    int sideWidth = 0;
};

class TutorialNode : public kesto::lib3d::node::Node {
public:
    using Node = kesto::lib3d::node::Node;

    using Arrow = TutorialArrow;

    explicit TutorialNode(kesto::Atom name = kesto::Atom(), Node* parent = nullptr);

    kesto::Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    bool OnNode(kesto::xml::Provider& provider, std::string_view name) override;
    bool OnEndNode(kesto::xml::Provider& provider) override;

    static Node* create(Node* parent, kesto::Atom name);

    // Builds the pieces when missing and sizes them round the content.
    void Layout();
    // The box in the node's units, as laid out last.
    kesto::Rectf Box() const { return box_; }
    // The box in world units (the cached world matrices of the last draw
    // are not needed: it is computed from the ancestors now).
    kesto::Rectf WorldBox() const;
    Node* Content() const { return content_; }

    kesto::Vector2f minimumSize{0, 0};
    kesto::Vector2f alignment{0.5f, 0.5f};
    int padding[4] = {0, 0, 0, 0}; // left, top, right, bottom
    std::optional<Arrow> arrow;

private:
    TutorialNode(const TutorialNode& other, std::nullptr_t);
    void BuildPieces();
    kesto::Rectf ContentRect() const;

    Node* content_ = nullptr;
    kesto::Rectf box_;
};

class TutorialCircle : public kesto::lib3d::node::Node {
public:
    using Node = kesto::lib3d::node::Node;

    explicit TutorialCircle(kesto::Atom name = kesto::Atom(), Node* parent = nullptr);

    kesto::Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    bool OnAttribute(kesto::xml::Provider& provider, std::string_view name,
                     std::string_view value) override;
    bool OnEndNode(kesto::xml::Provider& provider) override;

    static Node* create(Node* parent, kesto::Atom name);

    // Adds the circle and the darkening pieces unless a "Circle" exists.
    void Layout();

    int width = 0, height = 0;

private:
    TutorialCircle(const TutorialCircle& other, std::nullptr_t);
};

// Registers "TutorialNode" and "TutorialCircle" with the scene's node types.
void RegisterTutorialNodeTypes();

} // namespace tarbell
