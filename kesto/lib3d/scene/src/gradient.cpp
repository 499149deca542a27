/*
 * Gradient draws an aligned rectangle whose colour and transparency blend linearly along a
 * direction. Attributes are read through a table, and any table attribute clears built_. The next
 * render_to_list then invalidates the cached vertex buffer, so the fill callback rebuilds it from
 * the current fields. Each render with hardware adds one item and then hands over to Node so
 * children are rendered. Saving writes only what differs from the centre alignment and zero
 * transparency, except that size, direction and colours are always written.
 */
#include "kesto/lib3d/scene/gradient.h"

#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/node/visitor.h"
#include "kesto/lib3d/scene/geometry.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/saver.h"

namespace kesto::lib3d::node {

struct Gradient::Fields {
    // The enum attributes go through lambdas that look their words up with read_word. Plain fields
    // bind directly to members.
    static const xml::Fields<Gradient>& table() {
        static const xml::Fields<Gradient> t = xml::Fields<Gradient>()
            .attribute("Width", &Gradient::width_)
            .attribute("Height", &Gradient::height_)
            .attribute("AlignX", [](Gradient& n, std::string_view v) { return read_word(align_words(), v, n.align_x_); })
            .attribute("AlignY", [](Gradient& n, std::string_view v) { return read_word(align_words(), v, n.align_y_); })
            .attribute("Direction", [](Gradient& n, std::string_view v) { return read_word(direction_words(), v, n.direction_); })
            .attribute("StartColor", &Gradient::start_color_)
            .attribute("EndColor", &Gradient::end_color_)
            .attribute("StartTransparency", &Gradient::start_transparency_)
            .attribute("EndTransparency", &Gradient::end_transparency_);
        return t;
    }
};

Gradient::Gradient(Atom name, Node* parent) : Node(name, parent) {}
Gradient::~Gradient() = default;

// Only attribute fields are copied. built_ and the vertex cache are not, so the copy keeps its own
// buffer state.
Gradient::Gradient(const Gradient& o, std::nullptr_t)
    : Node(o, nullptr), width_(o.width_), height_(o.height_), align_x_(o.align_x_),
      align_y_(o.align_y_), direction_(o.direction_), start_color_(o.start_color_),
      end_color_(o.end_color_), start_transparency_(o.start_transparency_),
      end_transparency_(o.end_transparency_) {}

Node* Gradient::create(Node* parent, Atom name) { return new Gradient(name, parent); }

Atom Gradient::get_type() const {
    static const Atom type("Gradient");
    return type;
}

std::unique_ptr<Node> Gradient::clone() const {
    std::unique_ptr<Gradient> copy(new Gradient(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void Gradient::accept(NodeVisitor& visitor) { NodeVisitor::dispatch(visitor, *this); }

void Gradient::render_to_list(hard::RenderList& list, const Node* camera) {
    hard::Hardware* hardware = detail::current_hardware();
    if (hardware) {
        // The first render after an attribute change drops the cached vertices so the fill
        // callback runs again.
        if (!built_) {
            built_ = true;
            vertices_.invalidate();
        }
        hard::VertexBuffer& vb = vertices_.get(
            *hardware, "kesto::lib3d::node::GradientImpl::fill_vb", [&](hard::VertexBuffer& buffer) {
                Vector2f origin = aligned_origin(width_, height_, align_x_, align_y_);
                TwoSidedRect rect = two_sided_rect(origin, width_, height_);
                auto corners = gradient_corner_colours(direction_, start_color_, end_color_,
                                                       start_transparency_, end_transparency_);
                // Each of the 12 vertices takes the colour of the corner kTwoSidedCorners picks
                // for it, matching the positions built by two_sided_rect.
                std::array<Vector4f, 12> colours;
                for (std::size_t i = 0; i < colours.size(); ++i)
                    colours[i] = corners[kTwoSidedCorners[i]];
                hard::VertexArrays arrays;
                // Span lengths count floats: 12 positions times 3, 12 uvs times 2 and 12 colours
                // times 4.
                arrays.positions = {&rect.positions[0].x, rect.positions.size() * 3};
                arrays.uv0 = {&rect.uvs[0].x, rect.uvs.size() * 2};
                arrays.colours = {&colours[0].x, colours.size() * 4};
                arrays.colour_size = 4;
                return buffer.update(arrays);
            });
        hard::RenderItem item;
        item.world = get_world_matrix();
        // The vertex alphas carry the transparency; a token value puts the
        // item in the blended group whenever any part of it is see-through.
        item.transparency = start_transparency_ != 0 || end_transparency_ != 0 ? 0.0001 : 0.0;
        item.vertex_buffer = &vb;
        // The 12 vertices form 4 triangles, two for each side of the rectangle.
        item.primitive_count = 4;
        item.vertex_count = 12;
        list.add_item(item);
    }
    // Children are rendered even when there is no hardware.
    Node::render_to_list(list, camera);
}

bool Gradient::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    const auto& table = Fields::table();
    if (table.knows_attribute(name)) {
        // built_ is cleared before the read, so even a value that fails to convert marks the
        // geometry stale.
        built_ = false;
        return table.read_attribute(*this, name, value);
    }
    return Node::OnAttribute(provider, name, value);
}

void Gradient::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    saver.SaveAttribute("Width", width_);
    saver.SaveAttribute("Height", height_);
    // AlignX and AlignY are omitted when centred. Direction and both colours are always written.
    if (align_x_ != Align::Center)
        saver.SaveAttribute("AlignX", std::string(align_words().write(align_x_)));
    if (align_y_ != Align::Center)
        saver.SaveAttribute("AlignY", std::string(align_words().write(align_y_)));
    saver.SaveAttribute("Direction", std::string(direction_words().write(direction_)));
    saver.SaveAttribute("StartColor", start_color_);
    saver.SaveAttribute("EndColor", end_color_);
    if (start_transparency_ != 0)
        saver.SaveAttribute("StartTransparency", start_transparency_);
    if (end_transparency_ != 0)
        saver.SaveAttribute("EndTransparency", end_transparency_);
}

} // namespace kesto::lib3d::node
