/*
 * Draws ribbons that trail a moving node, for two node kinds that share StripNode's point history.
 * Each frame draw_strip records the node's world position once it has moved at least one unit,
 * turns the recorded points into triangles through build_strip, and refills a vertex buffer;
 * advance ages the points and drops those older than lifetime(). Plume2D gives the ribbon a flat
 * colour and transparency, while Trace styles it with an optional material and sizes it by age
 * with an optional TCB envelope. Both read and write their settings as XML attributes or child
 * nodes.
 */
#include "kesto/lib3d/scene/strip.h"

#include "draw_support.h"
#include "names.h"

#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/node/visitor.h"
#include "kesto/lib3d/scene/geometry.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/saver.h"

#include <vector>

namespace kesto::lib3d::node {

namespace {

// Longest history kept, whatever the lifetime: a ribbon of a fast node
// would otherwise grow with the frame rate.
constexpr std::size_t kMaxPoints = 64;

} // namespace

// Points are appended in time order and all age by the same dt, so the oldest sit at the front and
// trimming stops at the first one still young enough. Example: with lifetime 0.5 and ages 0.6,
// 0.4, 0.1, only the first is dropped.
void StripNode::advance(double dt) {
    for (auto& p : points_)
        p.age += dt;
    const double life = lifetime();
    while (!points_.empty() && points_.front().age > life)
        points_.pop_front();
}

void StripNode::draw_strip(hard::RenderList& list, const hard::RenderItem& looks, const char* place) {
    const Vector3f here = get_world_matrix().get_translation();
    // A point is recorded only once the node has moved at least one unit from the last point
    // (squared distance of 1 or more), so a still or slow node adds nothing; the first call always
    // records one.
    if (points_.empty() || (here - points_.back().position).length_squared() >= 1) {
        points_.push_back({here, 0});
        // Past kMaxPoints the oldest point is dropped, so the history never holds more than 64
        // points.
        if (points_.size() > kMaxPoints)
            points_.pop_front();
    }
    hard::Hardware* hardware = detail::current_hardware();
    // A ribbon needs two points; with one point nothing is drawn, though that point stays
    // recorded.
    if (!hardware || points_.size() < 2)
        return;

    std::vector<Vector3f> positions;
    std::vector<float> widths;
    positions.reserve(points_.size() + 1);
    for (const auto& p : points_) {
        // The ribbon is built flat in the XY plane; the node's depth comes back through the item's
        // world matrix below.
        positions.push_back({p.position.x, p.position.y, 0});
        // Width follows each point's age through width_at, so older points can narrow.
        widths.push_back(width_at(p.age));
    }
    // The ribbon always reaches the node itself.
    if (!(points_.back().position == here)) {
        // The node's own position goes only into these arrays, not into points_, so it counts
        // neither toward the history nor toward the one-unit spacing.
        positions.push_back({here.x, here.y, 0});
        widths.push_back(width_at(0));
    }
    // With no vertices from build_strip there is nothing to upload, and the function returns
    // before touching the vertex buffer.
    Strip strip = build_strip(positions, 0, widths, 1.0f);
    if (strip.positions.empty())
        return;
    // Invalidating first makes get run the fill callback again instead of handing back an earlier
    // frame's buffer.
    vertices_.invalidate(); // the ribbon changes every frame
    hard::VertexBuffer& vb = vertices_.get(*hardware, place, [&](hard::VertexBuffer& buffer) {
        std::vector<float> colours;
        colours.reserve(strip.alphas.size() * 4);
        // Every vertex is white with its own alpha from the strip, four floats per vertex.
        for (float a : strip.alphas)
            colours.insert(colours.end(), {1, 1, 1, a});
        hard::VertexArrays arrays;
        // Positions and UVs go in as flat float spans starting at the first element's x, three
        // floats per position and two per UV.
        arrays.positions = {&strip.positions[0].x, strip.positions.size() * 3};
        arrays.uv0 = {&strip.uvs[0].x, strip.uvs.size() * 2};
        arrays.colours = colours;
        arrays.colour_size = 4;
        return buffer.update(arrays);
    });
    hard::RenderItem item = looks;
    // Only depth is translated, because the positions already hold world X and Y.
    item.world = Matrix4::translation({0, 0, here.z});
    // The faded tail is see-through even when the ribbon's head is not.
    item.transparency = std::max(item.transparency, 0.0001);
    item.vertex_buffer = &vb;
    item.vertex_count = static_cast<int>(strip.positions.size());
    // A triangle list: every three vertices make one triangle, so 12 vertices give 4 primitives.
    item.primitive_count = item.vertex_count / 3;
    list.add_item(item);
}

// --- Plume2D -------------------------------------------------------------------

struct Plume2D::Fields {
    // Maps the XML attribute names Plume2D reads to its fields; built once on first use and shared
    // by every Plume2D.
    static const xml::Fields<Plume2D>& table() {
        static const xml::Fields<Plume2D> t = xml::Fields<Plume2D>()
            .attribute("Width", &Plume2D::width_)
            .attribute("Transparency", &Plume2D::transparency_)
            .attribute("Color", &Plume2D::color_);
        return t;
    }
};

Plume2D::Plume2D(Atom name, Node* parent) : StripNode(name, parent) {}
Plume2D::~Plume2D() = default;
// Used by clone: copies the plume's own settings and leaves the rest to StripNode's matching
// constructor; children are copied afterwards.
Plume2D::Plume2D(const Plume2D& o, std::nullptr_t)
    : StripNode(o, nullptr), width_(o.width_), transparency_(o.transparency_), color_(o.color_) {}

Node* Plume2D::create(Node* parent, Atom name) { return new Plume2D(name, parent); }

Atom Plume2D::get_type() const {
    static const Atom type("Plume2D");
    return type;
}

std::unique_ptr<Node> Plume2D::clone() const {
    std::unique_ptr<Plume2D> copy(new Plume2D(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void Plume2D::accept(NodeVisitor& visitor) { NodeVisitor::dispatch(visitor, *this); }

// Width and transparency arrive as double and are narrowed to float; any other name falls through
// to Node.
bool Plume2D::set_attribute(Atom name, double value) {
    if (name == names::transparency()) {
        transparency_ = static_cast<float>(value);
        return true;
    }
    if (name == names::width()) {
        width_ = static_cast<float>(value);
        return true;
    }
    return Node::set_attribute(name, value);
}

bool Plume2D::set_attribute(Atom name, const Vector3f& value) {
    if (name == names::color()) {
        color_ = value;
        return true;
    }
    return Node::set_attribute(name, value);
}

// Only transparency and width are answered here; colour is a vector and is not read back through
// this overload.
bool Plume2D::get_attribute(Atom name, double& value) const {
    if (name == names::transparency()) {
        value = transparency_;
        return true;
    }
    if (name == names::width()) {
        value = width_;
        return true;
    }
    return Node::get_attribute(name, value);
}

void Plume2D::render_to_list(hard::RenderList& list, const Node* camera) {
    // At transparency 1 or more the ribbon is skipped, and since draw_strip is not called no
    // points are recorded meanwhile; children still render below.
    if (transparency_ < 1) {
        hard::RenderItem looks;
        looks.colour = color_;
        looks.transparency = transparency_;
        draw_strip(list, looks, "kesto::lib3d::node::Plume2DImpl::fill_vb");
    }
    Node::render_to_list(list, camera);
}

bool Plume2D::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    const auto& table = Fields::table();
    // Names listed in Fields are read through the table; any other attribute is left to Node.
    if (table.knows_attribute(name))
        return table.read_attribute(*this, name, value);
    return Node::OnAttribute(provider, name, value);
}

void Plume2D::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    // Width is always written; transparency is left out when 0 and colour when white.
    saver.SaveAttribute("Width", width_);
    if (transparency_ != 0)
        saver.SaveAttribute("Transparency", transparency_);
    if (!(color_ == Vector3f{1, 1, 1}))
        saver.SaveAttribute("Color", color_);
}

// --- Trace ---------------------------------------------------------------------

namespace {

using FloatTcb = animate::TcbEnvelope<float>;
using FloatTcbKey = animate::TcbKey<float>;

// On an unknown word out stays untouched and false is returned, so the table reports the attribute
// as unreadable.
bool read_behaviour(std::string_view word, animate::Behaviour& out) {
    auto b = animate::behaviour_from_word(word);
    if (!b)
        return false;
    out = *b;
    return true;
}

// Attribute names of one envelope key, used by tcb_fields for each Key child.
const xml::Fields<FloatTcbKey>& tcb_key_fields() {
    static const xml::Fields<FloatTcbKey> t = xml::Fields<FloatTcbKey>()
        .attribute("Time", &FloatTcbKey::time)
        .attribute("Value", &FloatTcbKey::value)
        .attribute("Tension", &FloatTcbKey::tension)
        .attribute("Continuity", &FloatTcbKey::continuity)
        .attribute("Bias", &FloatTcbKey::bias);
    return t;
}

// Reads LoopKeys, the two behaviour words and any Key child nodes into keys.
const xml::Fields<FloatTcb>& tcb_fields() {
    static const xml::Fields<FloatTcb> t = xml::Fields<FloatTcb>()
        .attribute("LoopKeys", &FloatTcb::loop_keys)
        .attribute("PreBehave", [](FloatTcb& e, std::string_view v) { return read_behaviour(v, e.pre); })
        .attribute("PostBehave", [](FloatTcb& e, std::string_view v) { return read_behaviour(v, e.post); })
        .children("Key", &FloatTcb::keys, tcb_key_fields());
    return t;
}

// Writes a float TCB envelope in the layout tcb_fields reads. It holds only a reference, so it
// must not outlive the envelope; OnSaveNodes uses it as a short-lived local.
class TcbWriter : public xml::Object {
public:
    explicit TcbWriter(const FloatTcb& e) : e_(e) {}
    void OnSaveAttributes(xml::Saver& s) override {
        // LoopKeys is written only when true; the two behaviours are always written.
        if (e_.loop_keys)
            s.SaveAttribute("LoopKeys", true);
        s.SaveAttribute("PreBehave", animate::behaviour_word(e_.pre));
        s.SaveAttribute("PostBehave", animate::behaviour_word(e_.post));
    }
    void OnSaveNodes(xml::Saver& s) override {
        // One Key child per key, in the envelope's order.
        for (const auto& k : e_.keys) {
            KeyWriter w(k);
            s.SaveNode("Key", w);
        }
    }

private:
    class KeyWriter : public xml::Object {
    public:
        explicit KeyWriter(const FloatTcbKey& k) : k_(k) {}
        void OnSaveAttributes(xml::Saver& s) override {
            s.SaveAttribute("Time", k_.time);
            s.SaveAttribute("Value", k_.value);
            s.SaveAttribute("Tension", k_.tension);
            s.SaveAttribute("Continuity", k_.continuity);
            s.SaveAttribute("Bias", k_.bias);
        }

    private:
        const FloatTcbKey& k_;
    };
    const FloatTcb& e_;
};

// Writes the six values of a material definition as attributes; like TcbWriter it keeps only a
// reference to its source.
class MaterialWriter : public xml::Object {
public:
    explicit MaterialWriter(const material::MaterialDef& d) : d_(d) {}
    void OnSaveAttributes(xml::Saver& s) override {
        s.SaveAttribute("Diffuse", d_.diffuse);
        s.SaveAttribute("Ambient", d_.ambient);
        s.SaveAttribute("Emissive", d_.emissive);
        s.SaveAttribute("Specular", d_.specular);
        s.SaveAttribute("SpecularPower", d_.specular_power);
        s.SaveAttribute("Transparency", d_.transparency);
    }

private:
    const material::MaterialDef& d_;
};

} // namespace

Trace::Trace(Atom name, Node* parent) : StripNode(name, parent) {}
Trace::~Trace() = default;
// shader_ is a shared pointer, so a copy shares the same material object rather than building a
// new one.
Trace::Trace(const Trace& o, std::nullptr_t)
    : StripNode(o, nullptr), shader_def_(o.shader_def_), shader_(o.shader_), envelope_(o.envelope_) {}

Node* Trace::create(Node* parent, Atom name) { return new Trace(name, parent); }

Atom Trace::get_type() const {
    static const Atom type("Trace");
    return type;
}

std::unique_ptr<Node> Trace::clone() const {
    std::unique_ptr<Trace> copy(new Trace(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void Trace::accept(NodeVisitor& visitor) { NodeVisitor::dispatch(visitor, *this); }

// Without an envelope, or with one whose last time is 0 or less, a point lives 0.5; otherwise it
// lives exactly as long as the envelope runs, so the ribbon ends where the width curve does.
double Trace::lifetime() const {
    if (envelope_ && envelope_->last_time() > 0)
        return envelope_->last_time();
    return 0.5;
}

// A point's age is the envelope's time axis, so its width is the envelope value at that age; with
// no envelope every point has width 1.
float Trace::width_at(double age) const {
    return envelope_ ? envelope_->evaluate(static_cast<float>(age)) : 1.0f;
}

void Trace::render_to_list(hard::RenderList& list, const Node* camera) {
    hard::RenderItem looks;
    bool ready = true;
    // With a shader, drawing needs hardware and a successful apply onto looks; otherwise the
    // ribbon is skipped this frame and no new point is recorded, while children still render.
    if (shader_) {
        hard::Hardware* hardware = detail::current_hardware();
        ready = hardware && shader_->apply(looks, *hardware);
    }
    if (ready)
        draw_strip(list, looks, "kesto::lib3d::node::TraceImpl::fill_vb");
    Node::render_to_list(list, camera);
}

bool Trace::OnNode(xml::Provider& provider, std::string_view name) {
    // Parsed into a local first, so a malformed Shader node returns false and leaves any earlier
    // material in place.
    if (name == "Shader") {
        material::MaterialDef def;
        if (!xml::read_table(provider, def, material::material_fields()))
            return false;
        shader_ = std::make_shared<material::Material>(def);
        // The definition is kept beside the built material because saving writes the definition
        // back out.
        shader_def_ = def;
        return true;
    }
    if (name == "EnvelopeTCB") {
        FloatTcb envelope;
        if (!xml::read_table(provider, envelope, tcb_fields()))
            return false;
        // As with Shader, the envelope is replaced only after it was read completely.
        envelope_ = std::move(envelope);
        return true;
    }
    return Node::OnNode(provider, name);
}

// Shader and EnvelopeTCB are written only when set, ahead of Node's own child nodes.
void Trace::OnSaveNodes(xml::Saver& saver) {
    if (shader_def_) {
        MaterialWriter w(*shader_def_);
        saver.SaveNode("Shader", w);
    }
    if (envelope_) {
        TcbWriter w(*envelope_);
        saver.SaveNode("EnvelopeTCB", w);
    }
    Node::OnSaveNodes(saver);
}

} // namespace kesto::lib3d::node
