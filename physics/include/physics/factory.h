#pragma once
// What a world file may contain, and the factories that turn its elements
// into nodes and joints.
//
//   <World Gravity="0 -10" PixelsInMeter="30" VelocityIterations="8" PositionIterations="3">
//     <Box Name="Floor" SceneNode="FloorPicture" Width="960" Height="20">
//       <BodyType Value="StaticBody"/>
//       <Position Value="480 10"/>
//       <Fixture><Friction Value="0.5"/></Fixture>
//     </Box>
//     <Circle Name="Ball" Radius="35"> ... </Circle>
//     <DistanceJoint Name="Rope"><BodyA Value="Floor"/><BodyB Value="Ball"/>
//       <Length Value="90"/><FrequencyHz Value="4"/></DistanceJoint>
//     <Joint Type="Mouse" Name="Grab"> ... </Joint>
//   </World>
//
// Names, sizes and a few flags are attributes; every other setting is a
// child element with a single attribute "Value". Positions, lengths,
// anchors and targets are in pixels (the world's PixelsInMeter, which must
// come first, converts them); angles in radians. Nothing unknown is
// accepted. A body is made at the end of its element; joints at the end of
// the world, once every body exists.
//
// Both factories are built on first use and live for the run.

#include "physics/joint.h"
#include "physics/node.h"

#include "kesto/atom.h"
#include "kesto/math.h"
#include "kesto/xml/fields.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace physics {

// A body element as read.
struct NodeDefinition {
    kesto::Atom name;
    kesto::Atom scene_node;
    bool attached = false;
    BodySettings body;
    // Box: width and height; Circle: radius. Both: the shape's centre in
    // body space. All pixels.
    kesto::Vector2f size_pixels{0, 0};
    float radius_pixels = 0.0f;
    kesto::Vector2f center_pixels{0, 0};
};

// A joint element as read; only the settings of its kind are used.
struct JointDefinition {
    JointKind kind = JointKind::Distance;
    kesto::Atom name;
    kesto::Atom body_a;
    kesto::Atom body_b;
    bool collide_connected = false;
    DistanceSettings distance;
    RevoluteSettings revolute;
    MouseSettings mouse;
};

class NodeFactory {
public:
    // Makes the node of one kind in world (with its body), or null when the
    // definition cannot be made (the offending value is logged).
    using Create = std::function<std::unique_ptr<Node>(World&, const NodeDefinition&)>;
    struct Kind {
        const kesto::xml::Fields<NodeDefinition>* fields;
        Create create;
    };

    static const NodeFactory& instance();
    // Null for an element name that is not a body.
    const Kind* find(std::string_view element) const;

private:
    NodeFactory();
    std::unordered_map<std::string, Kind> kinds_;
};

class JointFactory {
public:
    // Makes the joint in world, or null when it cannot be made (a body that
    // does not exist or is used twice; the reason is logged).
    using Create = std::function<std::unique_ptr<Joint>(World&, const JointDefinition&)>;
    struct Kind {
        JointKind kind;
        const kesto::xml::Fields<JointDefinition>* fields;
        Create create;
    };

    static const JointFactory& instance();
    // By element name ("DistanceJoint", ...); null when unknown.
    const Kind* find(std::string_view element) const;
    // By kind; null for the kinds no element makes.
    const Kind* find(JointKind kind) const;

private:
    JointFactory();
    std::unordered_map<std::string, Kind> kinds_;
};

// The "Type" words of a "Joint" element and their kinds; null when the word
// is not one of them.
std::optional<JointKind> joint_kind_from_word(std::string_view word);
// The body type words ("StaticBody", "KinematicBody", "DynamicBody").
std::optional<BodyType> body_type_from_word(std::string_view word);

} // namespace physics
