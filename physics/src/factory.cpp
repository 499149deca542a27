/*
 * Reads a "World" element into a World. WorldReader sends each child element, by name, to a
 * NodeFactory kind (Node, Box, Circle) or a JointFactory kind (DistanceJoint, RevoluteJoint,
 * MouseJoint, or a generic Joint with a Type attribute). Each kind pairs a function-static Fields
 * table, which fills a NodeDefinition or JointDefinition, with a creator that checks the values in
 * metres and then builds the object. Nodes are built and adopted as each element is read. Joint
 * definitions are queued and built when the World element ends. Any unusable value logs the
 * offending setting, word or body name and returns false, which fails the read.
 */
#include "physics/factory.h"

#include "physics/world.h"
#include "reader.h"

#include <box2d/box2d.h>

#include "kesto/logs/log.h"
#include "kesto/xml/convert.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace physics {

using kesto::xml::Fields;
using kesto::xml::Provider;

namespace {

// Logs text as a line of its own. Every rejection in this file logs through here just before
// returning failure, so the log shows which setting, word or body name stopped the load.
void log_line(std::string_view text) {
    std::string line(text);
    line += '\n';
    kesto::logs::log_if_exists(line);
}

// ---- vocabularies ---------------------------------------------------------------------------

constexpr std::array<std::pair<std::string_view, JointKind>, 10> kJointWords{{
    {"Revolute", JointKind::Revolute},
    {"Prismatic", JointKind::Prismatic},
    {"Distance", JointKind::Distance},
    {"Pulley", JointKind::Pulley},
    {"Mouse", JointKind::Mouse},
    {"Gear", JointKind::Gear},
    {"Wheel", JointKind::Wheel},
    {"Weld", JointKind::Weld},
    {"Friction", JointKind::Friction},
    {"Rope", JointKind::Rope},
}};

// Words a BodyType element's Value accepts. Lookups compare exactly, so case matters and a bare
// "Static" is rejected.
constexpr std::array<std::pair<std::string_view, BodyType>, 3> kBodyTypeWords{{
    {"StaticBody", BodyType::Static},
    {"KinematicBody", BodyType::Kinematic},
    {"DynamicBody", BodyType::Dynamic},
}};

// ---- child elements carrying one "Value" -----------------------------------------------------

bool convert_value(std::string_view text, BodyType& out) {
    // A BodyType value is a word from kBodyTypeWords, not a number. out changes only when the word
    // is known, and an unknown word fails the attribute.
    auto type = body_type_from_word(text);
    if (type)
        out = *type;
    return type.has_value();
}

// Overload for optional float settings such as a distance joint's Length. It converts into a plain
// float first, so the optional becomes engaged only when the text converts and stays empty on
// failure.
bool convert_value(std::string_view text, std::optional<float>& out) {
    float value = 0.0f;
    if (!kesto::xml::convert(text, value))
        return false;
    out = value;
    return true;
}

// Every other member type goes straight to kesto::xml::convert. For BodyType and
// std::optional<float>, overload resolution picks the non-template overloads above.
template <class V> bool convert_value(std::string_view text, V& out) {
    return kesto::xml::convert(text, out);
}

// Accepts exactly the attribute "Value", which must be there.
template <class V> class ValueReader : public kesto::xml::ObjectANSI {
public:
    explicit ValueReader(V& out) : out_(out) {}
    // Rejects any attribute other than Value, and also a second Value. seen_ records only a
    // successful conversion, so a Value that fails to convert fails the element too.
    bool OnAttribute(Provider&, std::string_view name, std::string_view value) override {
        if (name != "Value" || seen_)
            return false;
        seen_ = convert_value(value, out_);
        return seen_;
    }
    // An element that ends without a Value fails the read, so an empty child such as a bare
    // Density element is an error rather than a no-op.
    bool OnEndNode(Provider&) override { return seen_; }

private:
    V& out_;
    bool seen_ = false;
};

// A child element name whose "Value" lands in the member get(target) gives.
template <class T, class Get> void value(Fields<T>& fields, std::string_view name, Get get) {
    // Registers a child-element handler. get maps the definition being filled to one of its
    // members, and ValueReader is instantiated on that member's type so convert_value picks the
    // matching overload. For example, value(t, "Mass", ...) makes a Mass element with Value="2"
    // store 2 into d.body.mass.
    fields.node(name, [get](T& target, Provider& provider) {
        auto& member = get(target);
        ValueReader<std::remove_reference_t<decltype(member)>> reader(member);
        return provider.ParseObject(reader);
    });
}

// ---- body tables ----------------------------------------------------------------------------

const Fields<FixtureSettings>& fixture_fields() {
    // Built on first call and shared by every body table. These five child elements fill the
    // fixture settings, and they are accepted only inside a Fixture element.
    static const Fields<FixtureSettings> table = [] {
        Fields<FixtureSettings> t;
        value(t, "Density", [](FixtureSettings& f) -> auto& { return f.density; });
        value(t, "Friction", [](FixtureSettings& f) -> auto& { return f.friction; });
        value(t, "Restitution", [](FixtureSettings& f) -> auto& { return f.restitution; });
        value(t, "IsSensor", [](FixtureSettings& f) -> auto& { return f.is_sensor; });
        value(t, "Group", [](FixtureSettings& f) -> auto& { return f.group; });
        return t;
    }();
    return table;
}

// Fields shared by every node kind: three attributes, one Value-carrying child element per body
// setting, and a nested Fixture element. Each shape table starts from these and then adds its own
// attributes.
void add_body_fields(Fields<NodeDefinition>& t) {
    t.attribute("Name", &NodeDefinition::name);
    t.attribute("SceneNode", &NodeDefinition::scene_node);
    t.attribute("Attached", &NodeDefinition::attached);
    using D = NodeDefinition;
    value(t, "BodyType", [](D& d) -> auto& { return d.body.type; });
    value(t, "Position", [](D& d) -> auto& { return d.body.position_pixels; });
    value(t, "Rotation", [](D& d) -> auto& { return d.body.rotation; });
    value(t, "LinearVelocity", [](D& d) -> auto& { return d.body.linear_velocity_pixels; });
    value(t, "AngularVelocity", [](D& d) -> auto& { return d.body.angular_velocity; });
    value(t, "LinearDamping", [](D& d) -> auto& { return d.body.linear_damping; });
    value(t, "AngularDamping", [](D& d) -> auto& { return d.body.angular_damping; });
    value(t, "GravityScale", [](D& d) -> auto& { return d.body.gravity_scale; });
    value(t, "Mass", [](D& d) -> auto& { return d.body.mass; });
    value(t, "AllowSleep", [](D& d) -> auto& { return d.body.allow_sleep; });
    value(t, "Awake", [](D& d) -> auto& { return d.body.awake; });
    value(t, "FixedRotation", [](D& d) -> auto& { return d.body.fixed_rotation; });
    value(t, "Bullet", [](D& d) -> auto& { return d.body.bullet; });
    value(t, "Active", [](D& d) -> auto& { return d.body.active; });
    // A Fixture child has no Value of its own. Its children fill body.fixture through
    // fixture_fields.
    t.node("Fixture", [](D& d, Provider& provider) {
        return kesto::xml::read_table(provider, d.body.fixture, fixture_fields());
    });
}

// A plain Node element accepts only the shared body fields, with no size or radius attributes.
const Fields<NodeDefinition>& plain_node_fields() {
    static const Fields<NodeDefinition> table = [] {
        Fields<NodeDefinition> t;
        add_body_fields(t);
        return t;
    }();
    return table;
}

const Fields<NodeDefinition>& box_fields() {
    static const Fields<NodeDefinition> table = [] {
        Fields<NodeDefinition> t;
        add_body_fields(t);
        // Width and Height each set one component of size_pixels, while Size sets both. For the
        // component they share, whichever attribute the reader handles later wins.
        t.attribute("Width", Fields<NodeDefinition>::Setter([](NodeDefinition& d, std::string_view v) {
            return kesto::xml::convert(v, d.size_pixels.x);
        }));
        t.attribute("Height", Fields<NodeDefinition>::Setter([](NodeDefinition& d, std::string_view v) {
            return kesto::xml::convert(v, d.size_pixels.y);
        }));
        t.attribute("Size", &NodeDefinition::size_pixels);
        t.attribute("Center", &NodeDefinition::center_pixels);
        return t;
    }();
    return table;
}

const Fields<NodeDefinition>& circle_fields() {
    static const Fields<NodeDefinition> table = [] {
        Fields<NodeDefinition> t;
        add_body_fields(t);
        t.attribute("Radius", &NodeDefinition::radius_pixels);
        t.attribute("Center", &NodeDefinition::center_pixels);
        return t;
    }();
    return table;
}

// Finite and strictly above zero. NaN already fails the comparison, but isfinite is also needed to
// reject positive infinity.
bool positive(float v) {
    return std::isfinite(v) && v > 0.0f;
}

// Lengths, positions and speeds in metres (or metres per second) beyond
// this are no game's: Box2D's sums overflow long before float does.
constexpr float kFarthest = 1e5f;

// Applied to values already divided by pixels_in_meter. At the default 30 pixels per metre, a
// position of 3,000,000 pixels is exactly 100,000 m and passes, while 3,000,001 pixels fails.
bool in_range(float v) {
    return std::isfinite(v) && std::abs(v) <= kFarthest;
}

bool in_range(kesto::Vector2f v) {
    return in_range(v.x) && in_range(v.y);
}

// Finite and zero or more. Used for dampings, density, friction, frequencies and forces, where
// zero is accepted.
bool not_negative(float v) {
    return std::isfinite(v) && v >= 0.0f;
}

// Rejects only NaN and the infinities; any finite value of either sign passes. Used for angles,
// gravity scale, mass and restitution.
bool any_finite(float v) {
    return std::isfinite(v);
}

// Box2D aborts on values it cannot simulate; a bad file must fail cleanly
// instead. Answers the name of the first unusable setting, or null. Pixel
// values are checked once converted, since a tiny PixelsInMeter can push
// them out of range.
const char* unusable_body_setting(const BodySettings& body, float pixels_in_meter) {
    // Checks run in a fixed order and only the first failure is reported. A file with both a bad
    // Position and a bad Mass therefore logs only "Position". The returned names match the element
    // names a file uses.
    const FixtureSettings& fixture = body.fixture;
    if (!in_range(body.position_pixels / pixels_in_meter))
        return "Position";
    if (!in_range(body.linear_velocity_pixels / pixels_in_meter))
        return "LinearVelocity";
    // Angles and angular speed are not divided by the scale, so they are only required to be
    // finite, with no range limit.
    if (!any_finite(body.rotation))
        return "Rotation";
    if (!any_finite(body.angular_velocity))
        return "AngularVelocity";
    if (!not_negative(body.linear_damping))
        return "LinearDamping";
    if (!not_negative(body.angular_damping))
        return "AngularDamping";
    if (!any_finite(body.gravity_scale))
        return "GravityScale";
    if (!any_finite(body.mass))
        return "Mass";
    if (!not_negative(fixture.density))
        return "Density";
    if (!not_negative(fixture.friction))
        return "Friction";
    if (!any_finite(fixture.restitution))
        return "Restitution";
    return nullptr;
}

// The shape's own values, in metres: Box2D needs a box with some area.
const char* unusable_shape_setting(const NodeDefinition& def, std::string_view kind, float pixels_in_meter) {
    // The kind string selects which shape checks run. For "Node" only Center and the later offset
    // and density tests apply, and spread stays zero there.
    if (!in_range(def.center_pixels / pixels_in_meter))
        return "Center";
    if (kind == "Box") {
        float w = def.size_pixels.x / pixels_in_meter;
        float h = def.size_pixels.y / pixels_in_meter;
        if (!positive(w) || !in_range(w))
            return "Width";
        // Height also rejects a box whose area in square metres is at most 4·b2_epsilon, even when
        // each side passes its own test.
        if (!positive(h) || !in_range(h) || w * h <= 4 * b2_epsilon)
            return "Height";
    }
    if (kind == "Circle") {
        float r = def.radius_pixels / pixels_in_meter;
        if (!positive(r) || !in_range(r))
            return "Radius";
    }
    // Box2D finds the inertia about the centre by subtracting m·|c|² from
    // the inertia about the origin; a small shape far off its body loses
    // everything to rounding there, and Box2D aborts on the result.
    kesto::Vector2f c = def.center_pixels / pixels_in_meter;
    // Example at 30 px/m: a 3×3 px box (0.1 m sides) has spread (0.01+0.01)/12 ≈ 0.00167. Centred
    // 300 px (10 m) off the body, offset is 100 and the limit is 100·1e-4 = 0.01, so "Center" is
    // reported. Centred 30 px off, offset is 1 and the limit is 0.0001, so it passes.
    float offset = c.dot(c);
    float spread = 0.0f;
    if (kind == "Box") {
        kesto::Vector2f size = def.size_pixels / pixels_in_meter;
        spread = size.dot(size) / 12.0f;
    } else if (kind == "Circle") {
        float r = def.radius_pixels / pixels_in_meter;
        spread = 0.5f * r * r;
    }
    if (offset > 0.0f && spread <= offset * 1e-4f)
        return "Center";
    // The inertia Box2D will compute must stay a number.
    float area = 0.0f;
    // Density times area in square metres is the mass, and mass times (spread + offset) is the
    // inertia about the body origin. Only a product that overflows to infinity or NaN is rejected
    // here. Circles use pi for their area.
    if (kind == "Box")
        area = def.size_pixels.x * def.size_pixels.y / (pixels_in_meter * pixels_in_meter);
    else if (kind == "Circle")
        area = 3.14159265f * def.radius_pixels * def.radius_pixels / (pixels_in_meter * pixels_in_meter);
    if (!std::isfinite(def.body.fixture.density * area * (spread + offset)))
        return "Density";
    return nullptr;
}

// Shape checks run before body checks, so a definition bad in both reports the shape setting. On
// failure the node the caller constructed is destroyed on return without ever getting a body.
// create_body runs only after every value has passed.
template <class N>
std::unique_ptr<Node> finish_node(World& world, std::unique_ptr<N> node, const NodeDefinition& def,
                                  std::string_view kind) {
    const char* unusable = unusable_shape_setting(def, kind, world.get_pixels_in_meter());
    if (!unusable)
        unusable = unusable_body_setting(def.body, world.get_pixels_in_meter());
    if (unusable) {
        log_line(unusable);
        return nullptr;
    }
    node->set_scene_node_name(def.scene_node);
    node->set_attached(def.attached);
    node->create_body(def.body);
    return node;
}

// ---- joint tables ---------------------------------------------------------------------------

void add_joint_fields(Fields<JointDefinition>& t) {
    // BodyA and BodyB hold node names. They are resolved only when the joint is built at the end
    // of the World element, so they may name nodes that appear after the joint in the file.
    t.attribute("Name", &JointDefinition::name);
    using D = JointDefinition;
    value(t, "BodyA", [](D& d) -> auto& { return d.body_a; });
    value(t, "BodyB", [](D& d) -> auto& { return d.body_b; });
    value(t, "CollideConnected", [](D& d) -> auto& { return d.collide_connected; });
}

// Anchors are local to each body and given in pixels. Length is optional and stays empty when its
// element is absent.
const Fields<JointDefinition>& distance_fields() {
    static const Fields<JointDefinition> table = [] {
        Fields<JointDefinition> t;
        add_joint_fields(t);
        using D = JointDefinition;
        value(t, "Length", [](D& d) -> auto& { return d.distance.length_pixels; });
        value(t, "FrequencyHz", [](D& d) -> auto& { return d.distance.frequency_hz; });
        value(t, "DampingRatio", [](D& d) -> auto& { return d.distance.damping_ratio; });
        value(t, "LocalAnchorA", [](D& d) -> auto& { return d.distance.local_anchor_a_pixels; });
        value(t, "LocalAnchorB", [](D& d) -> auto& { return d.distance.local_anchor_b_pixels; });
        return t;
    }();
    return table;
}

const Fields<JointDefinition>& revolute_fields() {
    static const Fields<JointDefinition> table = [] {
        Fields<JointDefinition> t;
        add_joint_fields(t);
        using D = JointDefinition;
        value(t, "LocalAnchorA", [](D& d) -> auto& { return d.revolute.local_anchor_a_pixels; });
        value(t, "LocalAnchorB", [](D& d) -> auto& { return d.revolute.local_anchor_b_pixels; });
        value(t, "ReferenceAngle", [](D& d) -> auto& { return d.revolute.reference_angle; });
        value(t, "LowerAngle", [](D& d) -> auto& { return d.revolute.lower_angle; });
        value(t, "UpperAngle", [](D& d) -> auto& { return d.revolute.upper_angle; });
        value(t, "MaxMotorTorque", [](D& d) -> auto& { return d.revolute.max_motor_torque; });
        value(t, "MotorSpeed", [](D& d) -> auto& { return d.revolute.motor_speed; });
        value(t, "EnableLimit", [](D& d) -> auto& { return d.revolute.enable_limit; });
        value(t, "EnableMotor", [](D& d) -> auto& { return d.revolute.enable_motor; });
        return t;
    }();
    return table;
}

// Unlike the distance joint, the mouse joint's elements are named Frequency and Damping, without
// the Hz and Ratio suffixes.
const Fields<JointDefinition>& mouse_fields() {
    static const Fields<JointDefinition> table = [] {
        Fields<JointDefinition> t;
        add_joint_fields(t);
        using D = JointDefinition;
        value(t, "Target", [](D& d) -> auto& { return d.mouse.target_pixels; });
        value(t, "MaxForce", [](D& d) -> auto& { return d.mouse.max_force; });
        value(t, "Frequency", [](D& d) -> auto& { return d.mouse.frequency_hz; });
        value(t, "Damping", [](D& d) -> auto& { return d.mouse.damping_ratio; });
        return t;
    }();
    return table;
}

// The two bodies of a joint, looked up by name; null (with the name that
// failed logged) when one is missing, bodiless or both are the same.
std::pair<Node*, Node*> joint_bodies(World& world, const JointDefinition& def) {
    // find_node returns the first node with that name, so when names are duplicated the earlier
    // node is the one joined. A node that exists but has no body fails as well.
    Node* a = world.find_node(def.body_a);
    Node* b = world.find_node(def.body_b);
    if (!a || !a->get_body()) {
        log_line(def.body_a.str());
        return {nullptr, nullptr};
    }
    if (!b || !b->get_body()) {
        log_line(def.body_b.str());
        return {nullptr, nullptr};
    }
    if (a == b) {
        // Box2D cannot join a body to itself.
        log_line(def.body_b.str());
        return {nullptr, nullptr};
    }
    return {a, b};
}

// As for bodies: the name of the first setting Box2D cannot take, or null.
const char* unusable_joint_setting(const JointDefinition& def, float pixels_in_meter) {
    // Anchors are converted to metres before their range checks, so whether a large anchor passes
    // depends on PixelsInMeter. Kinds without a case below get no checks.
    auto metres = [pixels_in_meter](kesto::Vector2f v) { return v / pixels_in_meter; };
    switch (def.kind) {
    case JointKind::Distance: {
        const DistanceSettings& d = def.distance;
        if (!in_range(metres(d.local_anchor_a_pixels)))
            return "LocalAnchorA";
        if (!in_range(metres(d.local_anchor_b_pixels)))
            return "LocalAnchorB";
        // Length is checked only when it was given. It is divided by the scale and must then be
        // non-negative and within kFarthest metres.
        if (d.length_pixels && (!not_negative(*d.length_pixels / pixels_in_meter) || !in_range(*d.length_pixels / pixels_in_meter)))
            return "Length";
        if (!not_negative(d.frequency_hz))
            return "FrequencyHz";
        if (!not_negative(d.damping_ratio))
            return "DampingRatio";
        return nullptr;
    }
    case JointKind::Revolute: {
        const RevoluteSettings& r = def.revolute;
        if (!in_range(metres(r.local_anchor_a_pixels)))
            return "LocalAnchorA";
        if (!in_range(metres(r.local_anchor_b_pixels)))
            return "LocalAnchorB";
        // Revolute angles, motor torque and motor speed only need to be finite. The loop returns
        // the first non-finite one in list order.
        for (auto [value, name] : {std::pair{r.reference_angle, "ReferenceAngle"},
                                   std::pair{r.lower_angle, "LowerAngle"},
                                   std::pair{r.upper_angle, "UpperAngle"},
                                   std::pair{r.max_motor_torque, "MaxMotorTorque"},
                                   std::pair{r.motor_speed, "MotorSpeed"}})
            if (!any_finite(value))
                return name;
        return nullptr;
    }
    case JointKind::Mouse: {
        const MouseSettings& m = def.mouse;
        if (!in_range(metres(m.target_pixels)))
            return "Target";
        if (!not_negative(m.max_force))
            return "MaxForce";
        if (!not_negative(m.frequency_hz))
            return "Frequency";
        if (!not_negative(m.damping_ratio))
            return "Damping";
        return nullptr;
    }
    default:
        return nullptr;
    }
}

template <class J, class S>
std::unique_ptr<Joint> make_joint(World& world, const JointDefinition& def, S settings) {
    // Settings are validated before the bodies are looked up. A joint with both a bad anchor and a
    // missing body therefore logs the setting name. settings is a copy, so setting
    // collide_connected on it leaves the definition unchanged.
    if (const char* unusable = unusable_joint_setting(def, world.get_pixels_in_meter())) {
        log_line(unusable);
        return nullptr;
    }
    auto [a, b] = joint_bodies(world, def);
    if (!a)
        return nullptr;
    settings.collide_connected = def.collide_connected;
    // The settings still carry the pixel values as read. The returned joint is handed to the world
    // by the caller.
    return std::make_unique<J>(world, *a, *b, settings, def.name);
}

// "Joint" with a "Type": reads as the kind the word names.
class TypedJointReader : public kesto::xml::ObjectANSI {
public:
    // Reads a generic Joint element whose Type attribute picks the kind. Until a valid Type has
    // been seen, kind_ is null, so every attribute except Name and every child element fails. Type
    // must therefore come before the kind's own attributes.
    explicit TypedJointReader(JointDefinition& def) : def_(def) {}

    bool OnAttribute(Provider&, std::string_view name, std::string_view value) override {
        if (name == "Type") {
            auto kind = joint_kind_from_word(value);
            // Two lookups must both succeed: the word must be one of the ten in kJointWords, and
            // JointFactory must have a kind for it. The factory registers only Distance, Revolute
            // and Mouse, so a word like "Weld" passes the first lookup and fails the second.
            kind_ = kind ? JointFactory::instance().find(*kind) : nullptr;
            if (!kind_) {
                log_line(value); // a word outside the table, or a kind we cannot make
                return false;
            }
            def_.kind = *kind;
            return true;
        }
        if (name == "Name")
            return kesto::xml::convert(value, def_.name);
        // All other attributes go to the chosen kind's table. Name is handled here so it works
        // whether it comes before or after Type.
        return kind_ && kind_->fields->read_attribute(def_, name, value);
    }
    bool OnNode(Provider& provider, std::string_view name) override {
        return kind_ && kind_->fields->read_node(def_, provider, name);
    }
    // The element's end goes to the kind's table so that table's own end-of-element checks run.
    // Without a valid Type, the element fails.
    bool OnEndNode(Provider& provider) override {
        return kind_ && kind_->fields->finish(def_, provider);
    }

private:
    JointDefinition& def_;
    const JointFactory::Kind* kind_ = nullptr;
};

} // namespace

// ---- vocabulary lookups ---------------------------------------------------------------------

std::optional<JointKind> joint_kind_from_word(std::string_view word) {
    // Exact, case-sensitive linear search over the ten joint words.
    for (const auto& [text, kind] : kJointWords)
        if (text == word)
            return kind;
    return std::nullopt;
}

// Exact, case-sensitive linear search over the three body-type words.
std::optional<BodyType> body_type_from_word(std::string_view word) {
    for (const auto& [text, type] : kBodyTypeWords)
        if (text == word)
            return type;
    return std::nullopt;
}

// ---- factories ------------------------------------------------------------------------------

NodeFactory::NodeFactory() {
    // Maps each element name to its field table and a creator. Each creator constructs the
    // concrete node first, with Box and Circle passing their size or radius and centre to the
    // constructor. Only then does finish_node validate the values and create the body.
    kinds_.emplace("Node", Kind{&plain_node_fields(), [](World& world, const NodeDefinition& def) {
                                    return finish_node(world, std::make_unique<Node>(world, def.name), def,
                                                       "Node");
                                }});
    kinds_.emplace("Box", Kind{&box_fields(), [](World& world, const NodeDefinition& def) {
                                   return finish_node(world,
                                                      std::make_unique<Box>(world, def.size_pixels,
                                                                            def.center_pixels, def.name),
                                                      def, "Box");
                               }});
    kinds_.emplace("Circle", Kind{&circle_fields(), [](World& world, const NodeDefinition& def) {
                                      return finish_node(world,
                                                         std::make_unique<Circle>(world, def.radius_pixels,
                                                                                  def.center_pixels, def.name),
                                                         def, "Circle");
                                  }});
}

// Built on first use and kept for the life of the program. The tables it points into are function
// statics as well.
const NodeFactory& NodeFactory::instance() {
    static const NodeFactory factory;
    return factory;
}

// Lookup by element name, which is copied into a std::string for the map search. Returns null for
// a name that is not a node kind.
const NodeFactory::Kind* NodeFactory::find(std::string_view element) const {
    auto it = kinds_.find(std::string(element));
    return it == kinds_.end() ? nullptr : &it->second;
}

// Element names carry a Joint suffix (for example, DistanceJoint). TypedJointReader and the end of
// World reach the same entries by their JointKind instead.
JointFactory::JointFactory() {
    kinds_.emplace("DistanceJoint",
                   Kind{JointKind::Distance, &distance_fields(), [](World& world, const JointDefinition& def) {
                            return make_joint<DistanceJoint>(world, def, def.distance);
                        }});
    kinds_.emplace("RevoluteJoint",
                   Kind{JointKind::Revolute, &revolute_fields(), [](World& world, const JointDefinition& def) {
                            return make_joint<RevoluteJoint>(world, def, def.revolute);
                        }});
    kinds_.emplace("MouseJoint",
                   Kind{JointKind::Mouse, &mouse_fields(), [](World& world, const JointDefinition& def) {
                            return make_joint<MouseJoint>(world, def, def.mouse);
                        }});
}

const JointFactory& JointFactory::instance() {
    static const JointFactory factory;
    return factory;
}

const JointFactory::Kind* JointFactory::find(std::string_view element) const {
    auto it = kinds_.find(std::string(element));
    return it == kinds_.end() ? nullptr : &it->second;
}

// Linear search by kind through the map, returning the first entry with that JointKind, or null.
const JointFactory::Kind* JointFactory::find(JointKind kind) const {
    for (const auto& [name, entry] : kinds_)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

// ---- the "World" element --------------------------------------------------------------------

namespace detail {

// Gravity is range-checked as read, in metres per second squared, without scaling. Any attribute
// name not handled below fails the World element.
bool WorldReader::OnAttribute(Provider&, std::string_view name, std::string_view value) {
    if (name == "Gravity") {
        kesto::Vector2f gravity;
        if (!kesto::xml::convert(value, gravity) || !in_range(gravity))
            return false;
        world_.set_gravity(gravity);
        return true;
    }
    if (name == "PixelsInMeter") {
        float pixels = 0.0f;
        // Every length is divided by it: zero or less cannot be a scale.
        if (!kesto::xml::convert(value, pixels) || !positive(pixels))
            return false;
        world_.set_pixels_in_meter(pixels);
        return true;
    }
    // Both counts are stored as converted, with no range check here.
    if (name == "VelocityIterations" || name == "PositionIterations") {
        int n = 0;
        if (!kesto::xml::convert(value, n))
            return false;
        if (name == "VelocityIterations")
            world_.set_velocity_iterations(n);
        else
            world_.set_position_iterations(n);
        return true;
    }
    return false;
}

bool WorldReader::OnNode(Provider& provider, std::string_view name) {
    // Node kinds are tried first, then named joint elements, then the generic Joint; any other
    // child name fails the World. A node is validated using the PixelsInMeter in effect when its
    // element ends.
    if (const NodeFactory::Kind* kind = NodeFactory::instance().find(name)) {
        NodeDefinition def;
        if (!kesto::xml::read_table(provider, def, *kind->fields))
            return false;
        std::unique_ptr<Node> node = kind->create(world_, def);
        if (!node)
            return false;
        // adopt gives the world ownership of the node. A node that failed validation was already
        // destroyed and never reaches this call.
        world_.adopt(std::move(node));
        return true;
    }
    if (const JointFactory::Kind* kind = JointFactory::instance().find(name)) {
        JointDefinition def;
        // The kind is stored in the definition so that OnEndNode can find the creator again by
        // JointKind.
        def.kind = kind->kind;
        if (!kesto::xml::read_table(provider, def, *kind->fields))
            return false;
        // Joints are only queued here. Building waits for OnEndNode, so BodyA and BodyB can name
        // nodes declared later in the file.
        joints_.push_back(std::move(def));
        return true;
    }
    if (name == "Joint") {
        JointDefinition def;
        TypedJointReader reader(def);
        if (!provider.ParseObject(reader))
            return false;
        joints_.push_back(std::move(def));
        return true;
    }
    return false;
}

// Builds the queued joints in file order. The first joint that fails stops the loop and fails the
// World. Joints built before it stay adopted, and later ones are never built.
bool WorldReader::OnEndNode(Provider&) {
    const JointFactory& factory = JointFactory::instance();
    for (const JointDefinition& def : joints_) {
        const JointFactory::Kind* kind = factory.find(def.kind);
        std::unique_ptr<Joint> joint = kind ? kind->create(world_, def) : nullptr;
        if (!joint)
            return false;
        world_.adopt(std::move(joint));
    }
    return true;
}

} // namespace detail

} // namespace physics
