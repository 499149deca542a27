/*
 * Draws an Image node as a flat rectangle, textured when a source file is set, and reads and
 * writes its settings as scene attributes. A field table maps each XML attribute either to a
 * member or to a small setter. The set_attribute and get_attribute overloads give run-time access
 * by interned name. set_src is the one path that loads the shared texture, and it invalidates the
 * cached vertex buffer. render_to_list rebuilds that buffer only when the size, alignment origin
 * or texture scale has changed, then adds one render item and walks the children.
 */
#include "kesto/lib3d/scene/image.h"

#include "draw_support.h"
#include "names.h"

#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/node/visitor.h"
#include "kesto/lib3d/scene/geometry.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/saver.h"

namespace kesto::lib3d::node {

// The table is built once, on first use, as a function-local static; each entry either binds a
// member directly or runs a lambda that converts the text. AlignX and AlignY go through the shared
// word table, so an unknown word makes read_word fail and the attribute is rejected.
struct Image::Fields {
    static const xml::Fields<Image>& table() {
        static const xml::Fields<Image> t = xml::Fields<Image>()
            .attribute("Transparency", &Image::transparency_)
            .attribute("Color", &Image::color_)
            .attribute("AlignX", [](Image& n, std::string_view v) { return read_word(align_words(), v, n.align_x_); })
            .attribute("AlignY", [](Image& n, std::string_view v) { return read_word(align_words(), v, n.align_y_); })
            .attribute("Width", &Image::width_)
            .attribute("Height", &Image::height_)
            .attribute("AlphaTest", &Image::alpha_test_)
            .attribute("AlphaReference", &Image::alpha_reference_)
            .attribute("Src", [](Image& n, std::string_view v) {
                // set_src stores src.str(); the next line overwrites that with the text exactly as
                // read, which is what OnSaveAttributes writes back.
                n.set_src(FilesystemString(v));
                n.src_text_ = std::string(v);
                return true;
            });
        return t;
    }
};

Image::Image(Atom name, Node* parent) : Node(name, parent) {}
Image::~Image() = default;

// Copies every setting and shares the same texture object; the vertex cache and the built_ values
// are not in this list, so the copy keeps its own.
Image::Image(const Image& o, std::nullptr_t)
    : Node(o, nullptr), transparency_(o.transparency_), color_(o.color_), align_x_(o.align_x_),
      align_y_(o.align_y_), width_(o.width_), height_(o.height_), alpha_test_(o.alpha_test_),
      alpha_reference_(o.alpha_reference_), src_(o.src_), src_text_(o.src_text_),
      texture_(o.texture_) {}

Node* Image::create(Node* parent, Atom name) { return new Image(name, parent); }

Atom Image::get_type() const {
    static const Atom type("Image");
    return type;
}

// The private copy constructor copies only this node's own state; clone_children_into then adds
// copies of the children beneath it.
std::unique_ptr<Node> Image::clone() const {
    std::unique_ptr<Image> copy(new Image(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void Image::accept(NodeVisitor& visitor) { NodeVisitor::dispatch(visitor, *this); }

// An empty path clears texture_, so the image draws untextured; any call drops the cached vertices
// so they are rebuilt on the next draw.
void Image::set_src(const FilesystemString& src) {
    src_ = src;
    src_text_ = src.str();
    texture_ = src.empty() ? nullptr : material::TextureSimpleRep::share(src);
    vertices_.invalidate();
}

// A negative width or height means the side is taken from the picture: with width_ -1, height_ 50
// and a ready 128x64 texture the result is (128, 50). Before the texture is ready the -1 stays and
// is clamped to 0, giving (0, 50).
Vector2f Image::get_size() const {
    float w = static_cast<float>(width_), h = static_cast<float>(height_);
    if ((width_ < 0 || height_ < 0) && texture_ && texture_->is_ready()) {
        if (width_ < 0)
            w = static_cast<float>(texture_->picture_width());
        if (height_ < 0)
            h = static_cast<float>(texture_->picture_height());
    }
    return {std::max(w, 0.0f), std::max(h, 0.0f)};
}

bool Image::set_attribute(Atom name, double value) {
    if (name == names::transparency()) {
        transparency_ = value;
        return true;
    }
    return Node::set_attribute(name, value);
}

bool Image::set_attribute(Atom name, const Vector3f& value) {
    if (name == names::color()) {
        color_ = value;
        return true;
    }
    return Node::set_attribute(name, value);
}

// Setting the same path again does nothing, so it neither reloads the texture nor throws away the
// vertex buffer.
bool Image::set_attribute(Atom name, const FilesystemString& value) {
    if (name == names::src()) {
        if (!(value == src_))
            set_src(value);
        return true;
    }
    return Node::set_attribute(name, value);
}

bool Image::get_attribute(Atom name, double& value) const {
    if (name == names::transparency()) {
        value = transparency_;
        return true;
    }
    return Node::get_attribute(name, value);
}

bool Image::get_attribute(Atom name, Vector3f& value) const {
    if (name == names::color()) {
        value = color_;
        return true;
    }
    return Node::get_attribute(name, value);
}

// Nothing of this node is drawn when there is no current hardware or image_draw_transparency
// yields nothing, but the children are walked at the end in every case.
void Image::render_to_list(hard::RenderList& list, const Node* camera) {
    hard::Hardware* hardware = detail::current_hardware();
    auto transparency = image_draw_transparency(transparency_);
    if (hardware && transparency) {
        hard::Texture* texture = nullptr;
        bool ready = true;
        if (texture_) {
            // poll lets the loading texture make progress; get_texture returns null until a
            // hardware texture exists.
            texture_->poll();
            texture = texture_->get_texture(*hardware);
            ready = texture != nullptr; // still being read: draw nothing yet
        }
        if (ready) {
            Vector2f size = get_size();
            Vector2f origin = aligned_origin(size.x, size.y, align_x_, align_y_);
            Vector2f uv_scale = texture_ ? texture_->uv_scale() : Vector2f{1, 1};
            // These three values are everything the fill lambda uses, so comparing them against
            // the last built ones decides whether the buffer must be refilled.
            if (!(size == built_size_) || !(origin == built_origin_) || !(uv_scale == built_uv_scale_)) {
                built_size_ = size;
                built_origin_ = origin;
                built_uv_scale_ = uv_scale;
                vertices_.invalidate();
            }
            hard::VertexBuffer& vb =
                vertices_.get(*hardware, "kesto::lib3d::node::ImageImpl::fill_vb", [&](hard::VertexBuffer& buffer) {
                    TwoSidedRect rect = two_sided_rect(origin, size.x, size.y, uv_scale);
                    hard::VertexArrays arrays;
                    // Counts are in floats: three per position and two per uv.
                    arrays.positions = {&rect.positions[0].x, rect.positions.size() * 3};
                    arrays.uv0 = {&rect.uvs[0].x, rect.uvs.size() * 2};
                    return buffer.update(arrays);
                });
            hard::RenderItem item;
            item.world = get_world_matrix();
            item.transparency = *transparency;
            item.colour = color_;
            item.stages[0].texture = texture;
            item.stages[0].has_alpha = texture_ && texture_->has_alpha();
            item.alpha_test = alpha_test_;
            item.alpha_reference = alpha_reference_;
            item.vertex_buffer = &vb;
            // Two triangles per face on two faces give four primitives and twelve vertices.
            item.primitive_count = 4;
            item.vertex_count = 12;
            list.add_item(item);
        }
    }
    Node::render_to_list(list, camera);
}

// Attributes the table knows are read there, and a false from the table rejects the attribute
// instead of passing it on to Node.
bool Image::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    const auto& table = Fields::table();
    if (table.knows_attribute(name))
        return table.read_attribute(*this, name, value);
    return Node::OnAttribute(provider, name, value);
}

// Only values that differ from these are written: transparency 0, white colour, centred alignment,
// a negative width or height, alpha test off, reference 0 and an empty source are all left out.
void Image::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    if (transparency_ != 0)
        saver.SaveAttribute("Transparency", transparency_);
    if (!(color_ == Vector3f{1, 1, 1}))
        saver.SaveAttribute("Color", color_);
    if (align_x_ != Align::Center)
        saver.SaveAttribute("AlignX", std::string(align_words().write(align_x_)));
    if (align_y_ != Align::Center)
        saver.SaveAttribute("AlignY", std::string(align_words().write(align_y_)));
    if (width_ >= 0)
        saver.SaveAttribute("Width", width_);
    if (height_ >= 0)
        saver.SaveAttribute("Height", height_);
    if (alpha_test_)
        saver.SaveAttribute("AlphaTest", true);
    if (alpha_reference_ != 0)
        saver.SaveAttribute("AlphaReference", alpha_reference_);
    if (!src_text_.empty())
        saver.SaveAttribute("Src", src_text_);
}

} // namespace kesto::lib3d::node
