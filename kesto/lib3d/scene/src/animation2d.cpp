/*
 * Plays frame sequences read from "Sequence" and "SpanSequence" child elements and draws the
 * player's current frame as one textured rectangle. OnNode turns each child into a SequenceDef,
 * gives the player a FrameSequence made from it, and keeps the definition so OnSaveNodes can write
 * the child back. OnEndNode hands manual_ and start_ to the player once the element's attributes
 * and children are read; the tagged copy constructor does the same for clones, which never pass
 * through OnEndNode. render_to_list refills its vertex buffer only when the sequence, frame or
 * drawn size changes. Attributes go through a static field table, and Transparency and Color can
 * also be set and read by atom.
 */
#include "kesto/lib3d/scene/animation2d.h"

#include "draw_support.h"
#include "names.h"

#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/node/visitor.h"
#include "kesto/lib3d/scene/geometry.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/saver.h"

namespace kesto::lib3d::node {

// The table is built once, on first use, as a function-local static. Plain attributes map straight
// onto members, and AlignX and AlignY go through align_words() to turn a word into an Align value.
struct Animation2D::Fields {
    static const xml::Fields<Animation2D>& table() {
        static const xml::Fields<Animation2D> t = xml::Fields<Animation2D>()
            .attribute("Transparency", &Animation2D::transparency_)
            .attribute("Color", &Animation2D::color_)
            .attribute("AlignX", [](Animation2D& n, std::string_view v) { return read_word(align_words(), v, n.align_x_); })
            .attribute("AlignY", [](Animation2D& n, std::string_view v) { return read_word(align_words(), v, n.align_y_); })
            .attribute("Start", &Animation2D::start_)
            .attribute("Manual", &Animation2D::manual_);
        return t;
    }
};

Animation2D::Animation2D(Atom name, Node* parent) : Node(name, parent) {}
Animation2D::~Animation2D() = default;

Animation2D::Animation2D(const Animation2D& o, std::nullptr_t)
    : Node(o, nullptr), transparency_(o.transparency_), color_(o.color_), align_x_(o.align_x_),
      align_y_(o.align_y_), start_(o.start_), manual_(o.manual_), definitions_(o.definitions_) {
    // The sequences themselves (timelines and shared textures) can be
    // shared; the copy plays them with a player of its own.
    for (const auto& s : o.player_.sequences())
        player_.add_sequence(s);
    // A copy never receives OnEndNode, so the manual flag and start are applied to the fresh
    // player here.
    player_.set_manual(manual_);
    player_.set_start(start_);
}

Node* Animation2D::create(Node* parent, Atom name) { return new Animation2D(name, parent); }

Atom Animation2D::get_type() const {
    static const Atom type("Animation2D");
    return type;
}

// The tagged constructor copies this node's own state, and clone_children_into then adds copies of
// the children.
std::unique_ptr<Node> Animation2D::clone() const {
    std::unique_ptr<Animation2D> copy(new Animation2D(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void Animation2D::accept(NodeVisitor& visitor) { NodeVisitor::dispatch(visitor, *this); }

// Returns true without calling the player again when the named sequence is already current, so
// repeated calls with the same name leave playback untouched.
bool Animation2D::play_sequence(Atom name) {
    if (const material::FrameSequence* current = player_.current(); current && current->name() == name)
        return true;
    return player_.play_sequence(name);
}

bool Animation2D::set_attribute(Atom name, double value) {
    if (name == names::transparency()) {
        transparency_ = value;
        return true;
    }
    return Node::set_attribute(name, value);
}

bool Animation2D::set_attribute(Atom name, const Vector3f& value) {
    if (name == names::color()) {
        color_ = value;
        return true;
    }
    return Node::set_attribute(name, value);
}

bool Animation2D::get_attribute(Atom name, double& value) const {
    if (name == names::transparency()) {
        value = transparency_;
        return true;
    }
    return Node::get_attribute(name, value);
}

bool Animation2D::get_attribute(Atom name, Vector3f& value) const {
    if (name == names::color()) {
        value = color_;
        return true;
    }
    return Node::get_attribute(name, value);
}

// The sequence's size wins. A 0 width or height is taken from the current frame's rectangle once
// its texture is ready. For example, size (0, 32) with a 48x40 frame gives (48, 32). While the
// texture is not ready the 0 stays, and with no sequence the result is (0, 0).
Vector2f Animation2D::get_size() const {
    const material::FrameSequence* sequence = player_.current();
    if (!sequence)
        return {0, 0};
    Vector2f size = sequence->size();
    int frame = player_.current_frame();
    if ((size.x == 0 || size.y == 0) && frame >= 0) {
        const auto& rep = sequence->frames()[frame].texture;
        if (rep && rep->is_ready()) {
            Recti r = sequence->frame_rect(frame);
            if (size.x == 0)
                size.x = static_cast<float>(r.width);
            if (size.y == 0)
                size.y = static_cast<float>(r.height);
        }
    }
    return size;
}

void Animation2D::render_to_list(hard::RenderList& list, const Node* camera) {
    // Without hardware, without a drawable transparency, without a sequence or with a negative
    // frame, this node adds nothing, but its children are still drawn below.
    hard::Hardware* hardware = detail::current_hardware();
    auto transparency = image_draw_transparency(transparency_);
    const material::FrameSequence* sequence = player_.current();
    int frame = player_.current_frame();
    if (hardware && transparency && sequence && frame >= 0) {
        const auto& rep = sequence->frames()[frame].texture;
        hard::Texture* texture = nullptr;
        if (rep) {
            // The rep is polled on each draw before its texture is asked for; a null texture skips
            // this frame's item.
            rep->poll();
            texture = rep->get_texture(*hardware);
        }
        if (texture) {
            Vector2f size = get_size();
            // The sequence pointer, frame and size together form the buffer's key, and a change in
            // any of them invalidates the cache so the fill below runs on the next get.
            if (sequence != built_sequence_ || frame != built_frame_ || !(size == built_size_)) {
                built_sequence_ = sequence;
                built_frame_ = frame;
                built_size_ = size;
                vertices_.invalidate();
            }
            hard::VertexBuffer& vb = vertices_.get(
                *hardware, "kesto::lib3d::node::Animation2DImpl::fill_vb", [&](hard::VertexBuffer& buffer) {
                    Vector2f origin = aligned_origin(size.x, size.y, align_x_, align_y_);
                    TwoSidedRect rect = two_sided_rect(origin, size.x, size.y);
                    // Texture rows hold the picture bottom row first, so v
                    // counts from the picture's bottom edge while the frame's
                    // rectangle counts from its top.
                    const Recti r = sequence->frame_rect(frame);
                    const float tw = static_cast<float>(rep->texture_width());
                    const float th = static_cast<float>(rep->texture_height());
                    const float ph = static_cast<float>(rep->picture_height());
                    // Example: texture 256x128, picture height 100, frame rectangle left 32, top
                    // 10, 32 wide and 20 high gives u0 0.125, u1 0.25, vb 70/128 and vt 90/128.
                    const float u0 = r.left / tw, u1 = (r.left + r.width) / tw;
                    const float vb = (ph - r.top - r.height) / th, vt = (ph - r.top) / th;
                    const Vector2f corner_uv[4] = {{u0, vb}, {u0, vt}, {u1, vb}, {u1, vt}};
                    // kTwoSidedCorners picks, for each vertex of the two-sided rectangle, which of
                    // the four corner coordinates it takes.
                    for (std::size_t i = 0; i < rect.uvs.size(); ++i)
                        rect.uvs[i] = corner_uv[kTwoSidedCorners[i]];
                    hard::VertexArrays arrays;
                    arrays.positions = {&rect.positions[0].x, rect.positions.size() * 3};
                    arrays.uv0 = {&rect.uvs[0].x, rect.uvs.size() * 2};
                    return buffer.update(arrays);
                });
            hard::RenderItem item;
            item.world = get_world_matrix();
            item.transparency = *transparency;
            item.colour = color_;
            item.stages[0].texture = texture;
            item.stages[0].wrap = false;
            item.stages[0].has_alpha = rep->has_alpha();
            item.vertex_buffer = &vb;
            // These counts must agree with the vertex data the fill uploads for the two-sided
            // rectangle.
            item.primitive_count = 4;
            item.vertex_count = 12;
            list.add_item(item);
        }
    }
    Node::render_to_list(list, camera);
}

// Names in the table are answered by the table alone, and its reader's result is returned as is.
// Any other name falls back to Node.
bool Animation2D::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    const auto& table = Fields::table();
    if (table.knows_attribute(name))
        return table.read_attribute(*this, name, value);
    return Node::OnAttribute(provider, name, value);
}

// A child whose fields fail to read returns false, and nothing is added to the player or to
// definitions_.
bool Animation2D::OnNode(xml::Provider& provider, std::string_view name) {
    // Only sequences live inside an Animation2D.
    bool span = name == "SpanSequence";
    if (!span && name != "Sequence")
        return false;
    material::SequenceDef def;
    def.span = span;
    if (!xml::read_table(provider, def, span ? material::span_sequence_fields() : material::sequence_fields()))
        return false;
    // The player and definitions_ both grow in read order, so saving writes the sequences back in
    // the order they were read.
    player_.add_sequence(std::make_shared<material::FrameSequence>(def));
    definitions_.push_back(std::move(def));
    return true;
}

// Runs once the element ends, when every child sequence is already in the player.
bool Animation2D::OnEndNode(xml::Provider& provider) {
    player_.set_manual(manual_);
    player_.set_start(start_);
    return Node::OnEndNode(provider);
}

// Each attribute is written only when it differs from the value its condition tests against, so
// untouched settings stay out of the file.
void Animation2D::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    if (transparency_ != 0)
        saver.SaveAttribute("Transparency", transparency_);
    if (!(color_ == Vector3f{1, 1, 1}))
        saver.SaveAttribute("Color", color_);
    if (align_x_ != Align::Center)
        saver.SaveAttribute("AlignX", std::string(align_words().write(align_x_)));
    if (align_y_ != Align::Center)
        saver.SaveAttribute("AlignY", std::string(align_words().write(align_y_)));
    if (!start_.empty())
        saver.SaveAttribute("Start", start_.str());
    if (manual_)
        saver.SaveAttribute("Manual", true);
}

namespace {

// LoopType::none, and any value outside the four listed, gives "NONE".
const char* loop_word(material::LoopType loop) {
    switch (loop) {
    case material::LoopType::forward: return "FORWARD";
    case material::LoopType::backward: return "BACKWARD";
    case material::LoopType::pingpong: return "PINGPONG";
    case material::LoopType::none: break;
    }
    return "NONE";
}

// Writes one sequence element back as it was read.
class SequenceWriter : public xml::Object {
public:
    // Keeps a reference to the definition, so it must not outlive it; OnSaveNodes uses each writer
    // only inside one loop step.
    explicit SequenceWriter(const material::SequenceDef& def) : def_(def) {}
    void OnSaveAttributes(xml::Saver& s) override {
        if (!def_.name.empty())
            s.SaveAttribute("Name", def_.name.str());
        s.SaveAttribute("Image", def_.image);
        s.SaveAttribute("FrameStart", def_.frame_start);
        s.SaveAttribute("FrameEnd", def_.frame_end);
        s.SaveAttribute("FrameTime", def_.frame_time);
        if (def_.width != 0)
            s.SaveAttribute("Width", def_.width);
        if (def_.height != 0)
            s.SaveAttribute("Height", def_.height);
        s.SaveAttribute("LoopType", loop_word(def_.loop));
        if (def_.loop_delay != 0)
            s.SaveAttribute("LoopDelay", def_.loop_delay);
        // ImageIndexLength is written only for plain sequences and FramesInFile only for span
        // sequences, and each only when it is not 0.
        if (!def_.span && def_.image_index_length != 0)
            s.SaveAttribute("ImageIndexLength", def_.image_index_length);
        if (def_.span && def_.frames_in_file != 0)
            s.SaveAttribute("FramesInFile", def_.frames_in_file);
    }
    // Writes one "Frame" child per frame_times entry, in stored order.
    void OnSaveNodes(xml::Saver& s) override {
        for (const auto& f : def_.frame_times) {
            FrameWriter w(f);
            s.SaveNode("Frame", w);
        }
    }

private:
    class FrameWriter : public xml::Object {
    public:
        explicit FrameWriter(const material::FrameTimeDef& f) : f_(f) {}
        void OnSaveAttributes(xml::Saver& s) override {
            s.SaveAttribute("Index", f_.index);
            s.SaveAttribute("Time", f_.time);
        }

    private:
        const material::FrameTimeDef& f_;
    };
    const material::SequenceDef& def_;
};

} // namespace

// Sequence children are written before the node's other children.
void Animation2D::OnSaveNodes(xml::Saver& saver) {
    for (const auto& def : definitions_) {
        SequenceWriter writer(def);
        saver.SaveNode(def.span ? "SpanSequence" : "Sequence", writer);
    }
    Node::OnSaveNodes(saver);
}

} // namespace kesto::lib3d::node
