/*
 * Shows a Sprite node as a textured quad. The picture comes either from a source file or from one
 * frame of a texture atlas, and the node reads and writes its settings as scene attributes. Every
 * setter and the attribute reader clear built_valid_, which tells render_to_list to recompute the
 * sprite's rectangle. A sprite that only moved re-places the kept rectangle, and the vertex buffer
 * is refilled only when the placed corners or texture coordinates change. A sprite whose parent is
 * a SpriteGrouper instead hands its world-space quad to the grouper, which collects its children's
 * quads during the walk and then appends batched items. Frame names read from XML are resolved in
 * OnEndNode, once all attributes are known.
 */
#include "kesto/lib3d/scene/sprite.h"

#include "draw_support.h"
#include "names.h"

#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/material/atlas.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/node/visitor.h"
#include "kesto/logs/log.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/saver.h"

#include <cmath>

namespace kesto::lib3d::node {

struct Sprite::Fields {
    // A filter value given explicitly switches auto filtration off; an AutoFiltration or
    // AutoFilter attribute that comes later in the element can switch it back on.
    static bool set_filter(Sprite& s, std::string_view v) {
        if (!xml::convert(v, s.filter_texture_))
            return false;
        s.auto_filtration_ = false;
        return true;
    }
    // Reads four reals in the order x, y, width, height; when read_reals fails, fragment_ keeps
    // its previous value and the attribute is rejected.
    static bool set_fragment(Sprite& s, std::string_view v) {
        float f[4];
        if (!detail::read_reals(v, f))
            return false;
        s.fragment_ = Fragment{f[0], f[1], f[2], f[3]};
        return true;
    }
    // Two spellings lead to the same setting, both for filtering and for auto filtration. Frame
    // only stores the name here; the frame itself is looked up in OnEndNode, since the Atlas
    // attribute may come later.
    static const xml::Fields<Sprite>& table() {
        static const xml::Fields<Sprite> t = xml::Fields<Sprite>()
            .attribute("Transparency", &Sprite::transparency_)
            .attribute("SpecularLevel", &Sprite::specular_level_)
            .attribute("Color", &Sprite::color_)
            .attribute("Anchor", &Sprite::anchor_)
            .attribute("Tile", &Sprite::tile_)
            .attribute("TileOffset", &Sprite::tile_offset_)
            .attribute("Fragment", set_fragment)
            .attribute("AbsoluteFragment", &Sprite::absolute_fragment_)
            .attribute("Wrap", &Sprite::wrap_)
            .attribute("Src", [](Sprite& s, std::string_view v) {
                // The raw text overwrites what set_src stored from str(), so the save repeats the
                // attribute exactly as it was written.
                s.set_src(FilesystemString(v));
                s.src_text_ = std::string(v);
                return true;
            })
            .attribute("Atlas", [](Sprite& s, std::string_view v) {
                // Same pattern for the atlas: the raw text replaces what set_atlas stored.
                s.set_atlas(FilesystemString(v));
                s.atlas_text_ = std::string(v);
                return true;
            })
            .attribute("Frame", &Sprite::frame_name_)
            .attribute("Width", &Sprite::width_)
            .attribute("Height", &Sprite::height_)
            .attribute("FilterTexture", set_filter)
            .attribute("TextureFilter", set_filter)
            .attribute("AutoFiltration", &Sprite::auto_filtration_)
            .attribute("AutoFilter", &Sprite::auto_filtration_);
        return t;
    }
};

Sprite::Sprite(Atom name, Node* parent) : Node(name, parent) {}
Sprite::~Sprite() = default;

// Shares the picture and atlas objects with the original; the built_ cache and the vertex buffer
// are not copied, so the clone computes its own on its first draw.
Sprite::Sprite(const Sprite& o, std::nullptr_t)
    : Node(o, nullptr), transparency_(o.transparency_), specular_level_(o.specular_level_),
      color_(o.color_), anchor_(o.anchor_), tile_(o.tile_), tile_offset_(o.tile_offset_),
      fragment_(o.fragment_), absolute_fragment_(o.absolute_fragment_), wrap_(o.wrap_),
      width_(o.width_), height_(o.height_), filter_texture_(o.filter_texture_),
      auto_filtration_(o.auto_filtration_), src_(o.src_), src_text_(o.src_text_),
      picture_(o.picture_), atlas_file_(o.atlas_file_), atlas_text_(o.atlas_text_),
      atlas_(o.atlas_), frame_name_(o.frame_name_), frame_index_(o.frame_index_) {}

Node* Sprite::create(Node* parent, Atom name) { return new Sprite(name, parent); }

Atom Sprite::get_type() const {
    static const Atom type("Sprite");
    return type;
}

std::unique_ptr<Node> Sprite::clone() const {
    std::unique_ptr<Sprite> copy(new Sprite(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void Sprite::accept(NodeVisitor& visitor) { NodeVisitor::dispatch(visitor, *this); }

void Sprite::set_src(const FilesystemString& src) {
    src_ = src;
    src_text_ = src.str();
    // An empty path drops the picture, and the atlas, if there is one, becomes the shown texture
    // again.
    picture_ = src.empty() ? nullptr : material::TextureSimpleRep::share(src);
    built_valid_ = false;
}

void Sprite::set_atlas(const FilesystemString& atlas) {
    atlas_file_ = atlas;
    atlas_text_ = atlas.str();
    atlas_ = atlas.empty() ? nullptr : material::TextureAtlasRep::share(atlas);
    // A new atlas selects its first frame when it has any: an atlas with 5 frames gives index 0
    // and an empty one gives -1, which keeps the atlas texture hidden in shown_texture.
    frame_index_ = atlas_ && !atlas_->frames().empty() ? 0 : -1;
    built_valid_ = false;
}

// Throws Gluck when there is no atlas. GetFrame is called only for the error it raises on an
// unknown name; find_frame then supplies the index.
void Sprite::set_frame(Atom name) {
    if (!atlas_)
        throw Gluck("kesto::lib3d::node::Sprite::set_frame",
                    "Frame \"" + name.str() + "\" asked of a sprite without an atlas");
    atlas_->GetFrame(name); // raises the atlas's error for an unknown name
    frame_index_ = atlas_->find_frame(name);
    frame_name_ = name;
    built_valid_ = false;
}

// Keeps frame_name_ in step with the index, so a save writes the frame's name.
void Sprite::set_frame_index(int index) {
    if (!atlas_)
        throw Gluck("kesto::lib3d::node::Sprite::set_frame_index",
                    "Frame index asked of a sprite without an atlas");
    frame_name_ = atlas_->GetFrame(index).name; // raises when out of range
    frame_index_ = index;
    built_valid_ = false;
}

void Sprite::set_anchor(const Vector2f& a) {
    anchor_ = a;
    built_valid_ = false;
}

void Sprite::set_size(int width, int height) {
    width_ = width;
    height_ = height;
    built_valid_ = false;
}

void Sprite::set_fragment(std::optional<Fragment> fragment, bool absolute) {
    fragment_ = fragment;
    absolute_fragment_ = absolute;
    built_valid_ = false;
}

// A picture always takes precedence over the atlas; the atlas texture is shown only once a frame
// is chosen.
material::TextureSimpleRep* Sprite::shown_texture() const {
    if (picture_)
        return picture_.get();
    if (atlas_ && frame_index_ >= 0)
        return atlas_->texture().get();
    return nullptr;
}

// When both explicit sides are non-zero, they are used as they are. Otherwise each zero side comes
// from the picture, once it is ready, or from the atlas frame: width 0 and height 40 with a 64x32
// frame give (64, 40). A picture not yet loaded gives 0 for the missing side.
Vector2f Sprite::get_size() const {
    float w = static_cast<float>(width_), h = static_cast<float>(height_);
    if (width_ != 0 && height_ != 0)
        return {w, h};
    float pw = 0, ph = 0;
    if (picture_) {
        if (picture_->is_ready()) {
            pw = static_cast<float>(picture_->picture_width());
            ph = static_cast<float>(picture_->picture_height());
        }
    } else if (atlas_ && frame_index_ >= 0) {
        const Recti& r = atlas_->GetFrame(frame_index_).rect;
        pw = static_cast<float>(r.width);
        ph = static_cast<float>(r.height);
    }
    return {width_ != 0 ? w : pw, height_ != 0 ? h : ph};
}

Rectf Sprite::get_bounds() const {
    Vector2f size = get_size();
    return sprite_bounds(get_position(), anchor_, size.x, size.y);
}

// For a picture, the whole texture is used, scaled by its uv scale. For an atlas frame, the
// frame's pixel rectangle goes through the texture's pixel size and uv scale, with sizes of 1 and
// a scale of (1, 1) used until the texture is ready. With neither source, whole() is called with
// no argument.
TexCoordMap Sprite::tex_coord_map() const {
    if (picture_)
        return TexCoordMap::whole(picture_->is_ready() ? picture_->uv_scale() : Vector2f{1, 1});
    if (atlas_ && frame_index_ >= 0) {
        const auto& texture = atlas_->texture();
        bool ready = texture && texture->is_ready();
        return TexCoordMap::atlas_frame(
            atlas_->GetFrame(frame_index_).rect,
            ready ? static_cast<float>(texture->picture_width()) : 1.0f,
            ready ? static_cast<float>(texture->picture_height()) : 1.0f,
            ready ? texture->uv_scale() : Vector2f{1, 1});
    }
    return TexCoordMap::whole();
}

// Gathers everything the rectangle depends on apart from the world matrix; placing it in the world
// is a separate step done by place_sprite_rect.
SpriteRect Sprite::compute_rect() const {
    Vector2f size = get_size();
    SpriteShape shape{.width = size.x,
                      .height = size.y,
                      .anchor = anchor_,
                      .tile = tile_,
                      .tile_offset = tile_offset_,
                      .fragment = fragment_,
                      .absolute_fragment = absolute_fragment_};
    return sprite_rect(shape, tex_coord_map());
}

// Recomputes both the rectangle and its placement on every call; the grouper path uses it, while
// the direct path keeps its rectangle cached.
SpriteQuad Sprite::compute_quad() const {
    return place_sprite_rect(compute_rect(), get_world_matrix());
}

hard::Texture* Sprite::texture_for(hard::Hardware& hardware) {
    material::TextureSimpleRep* rep = shown_texture();
    if (!rep)
        return nullptr;
    // Polling happens only while the texture is still loading; a true result clears the cache
    // because get_size and tex_coord_map read the texture's size and uv scale.
    if (!rep->is_ready() && rep->poll())
        built_valid_ = false; // the size and coordinates are known now
    return rep->get_texture(hardware);
}

bool Sprite::filtering() const {
    if (!auto_filtration_)
        return filter_texture_;
    // A sprite drawn pixel for pixel needs no filtering; anything turned or
    // scaled does.
    const Matrix4& m = get_world_matrix();
    // Only the upper-left 2x2 part is checked, so a translated or mirrored sprite still counts as
    // one to one: scale 1 or -1 with no shear draws unfiltered, while scale 2 or any rotation is
    // filtered.
    bool one_to_one = std::abs(m.m[0][0]) == 1 && std::abs(m.m[1][1]) == 1 && m.m[0][1] == 0 &&
                      m.m[1][0] == 0;
    return !one_to_one;
}

bool Sprite::set_attribute(Atom name, double value) {
    if (name == names::transparency()) {
        transparency_ = value;
        return true;
    }
    if (name == names::specular_level()) {
        specular_level_ = value;
        return true;
    }
    if (name == names::frame_index()) {
        // The double is truncated, so 2.7 selects frame 2; an unchanged index skips
        // set_frame_index, so it does not throw even without an atlas.
        int index = static_cast<int>(value);
        if (index != frame_index_)
            set_frame_index(index);
        return true;
    }
    return Node::set_attribute(name, value);
}

bool Sprite::set_attribute(Atom name, const Vector3f& value) {
    if (name == names::color()) {
        color_ = value;
        return true;
    }
    return Node::set_attribute(name, value);
}

bool Sprite::set_attribute(Atom name, const FilesystemString& value) {
    if (name == names::src()) {
        if (!(value == src_))
            set_src(value);
        return true;
    }
    return Node::set_attribute(name, value);
}

bool Sprite::set_attribute(Atom name, const WideString& value) {
    if (name == names::frame()) {
        // to_narrow converts the wide name. set_frame runs when the name changes or no frame is
        // chosen yet, and it throws for a missing atlas or an unknown name.
        Atom frame(to_narrow(value, "kesto::lib3d::node::Sprite::set_attribute"));
        if (frame != frame_name_ || frame_index_ < 0)
            set_frame(frame);
        return true;
    }
    return Node::set_attribute(name, value);
}

bool Sprite::get_attribute(Atom name, double& value) const {
    if (name == names::transparency()) {
        value = transparency_;
        return true;
    }
    if (name == names::specular_level()) {
        value = specular_level_;
        return true;
    }
    if (name == names::frame_index()) {
        value = frame_index_;
        return true;
    }
    return Node::get_attribute(name, value);
}

bool Sprite::get_attribute(Atom name, Vector3f& value) const {
    if (name == names::color()) {
        value = color_;
        return true;
    }
    return Node::get_attribute(name, value);
}

void Sprite::render_to_list(hard::RenderList& list, const Node* camera) {
    hard::Hardware* hardware = detail::current_hardware();
    // A sprite with transparency_ at 1 or more skips the texture lookup and so the whole draw of
    // this node; the children are still walked.
    hard::Texture* texture = hardware && transparency_ < 1 ? texture_for(*hardware) : nullptr;
    if (texture) {
        // The grouper's own type, compared by name: cheaper than a dynamic
        // cast for every sprite of every frame.
        static const Atom grouper_type("SpriteGrouper");
        Node* parent = get_parent();
        // A grouped sprite computes its quad afresh on every draw and builds no vertex buffer of
        // its own.
        if (parent && parent->get_type() == grouper_type) {
            static_cast<SpriteGrouper*>(parent)->add_quad(texture, compute_quad());
        } else {
            // Every other input of the quad clears built_valid_ when it
            // changes; a sprite that did not move keeps its quad.
            // A sprite that only moved places the rectangle it kept: its
            // size and texture coordinates cost more than the placing.
            const Matrix4& world = get_world_matrix();
            // When the cache is valid and the world matrix is unchanged, this block is skipped and
            // built_ and the buffer stay as they are.
            if (!built_valid_ || world != built_world_) {
                if (!built_valid_)
                    built_rect_ = compute_rect();
                // Placed straight into built_: a quad returned on the stack
                // and copied in whole waited for its single-float stores.
                const SpriteQuad previous = built_;
                // previous holds the last uploaded quad, so it can be compared with the newly
                // placed one.
                place_sprite_rect(built_rect_, world, built_);
                if (!built_valid_ || built_.corners != previous.corners ||
                    built_.uvs != previous.uvs)
                    vertices_.invalidate();
                else
                    built_ = previous; // equal, and kept to the bit as uploaded
                built_valid_ = true;
                built_world_ = world;
            }
            hard::VertexBuffer& vb =
                vertices_.get(*hardware, "kesto::lib3d::node::SpriteImpl::fill_vb",
                              [&](hard::VertexBuffer& buffer) {
                                  float positions[18], uvs[12];
                                  // The four corners form two triangles sharing the edge between
                                  // corners 1 and 2, giving six vertices: 18 position floats and
                                  // 12 uv floats.
                                  const int order[6] = {0, 1, 2, 2, 1, 3};
                                  for (int i = 0; i < 6; ++i) {
                                      const Vector3f& c = built_.corners[order[i]];
                                      positions[3 * i] = c.x;
                                      positions[3 * i + 1] = c.y;
                                      positions[3 * i + 2] = c.z;
                                      uvs[2 * i] = built_.uvs[order[i]].x;
                                      uvs[2 * i + 1] = built_.uvs[order[i]].y;
                                  }
                                  hard::VertexArrays arrays;
                                  arrays.positions = positions;
                                  arrays.uv0 = uvs;
                                  return buffer.update(arrays);
                              });
            // The item is added first and then filled in place through the returned reference.
            hard::RenderItem& item = list.add_item();
            // The corners are already in world space; the item keeps the
            // node's depth so that it sorts with the rest of the scene. The
            // item's world starts as the identity: setting the one entry in
            // place is the translation matrix without building and copying
            // one on the stack (which stalled on every sprite).
            item.world.m[2][3] = get_world_matrix().m[2][3];
            item.colour = color_;
            // A negative transparency is clamped to 0 in the item.
            item.transparency = std::max(transparency_, 0.0);
            item.stages[0].texture = texture;
            item.stages[0].wrap = wrap_;
            // shown_texture is not null here, because texture came from it through texture_for.
            item.stages[0].has_alpha = shown_texture()->has_alpha();
            item.filtering = filtering();
            item.vertex_buffer = &vb;
            item.primitive_count = 2;
            item.vertex_count = 6;
        }
    }
    Node::render_to_list(list, camera);
}

bool Sprite::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    const auto& table = Fields::table();
    if (table.knows_attribute(name)) {
        // The table writes some members straight, past the setters.
        built_valid_ = false;
        // Because the cache is cleared first, a read that fails still forces a rebuild.
        return table.read_attribute(*this, name, value);
    }
    return Node::OnAttribute(provider, name, value);
}

// Logs and returns false when a frame name came without an atlas; set_frame may throw for a name
// the atlas does not know.
bool Sprite::OnEndNode(xml::Provider& provider) {
    // "Frame" may come before "Atlas" in the element: resolve it now.
    if (!frame_name_.empty()) {
        if (!atlas_) {
            logs::log_if_exists("Sprite frame \"" + frame_name_.str() + "\" given without an Atlas\n");
            return false;
        }
        set_frame(frame_name_);
    }
    return Node::OnEndNode(provider);
}

void Sprite::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    if (transparency_ != 0)
        saver.SaveAttribute("Transparency", transparency_);
    if (specular_level_ != 0)
        saver.SaveAttribute("SpecularLevel", specular_level_);
    if (!(color_ == Vector3f{1, 1, 1}))
        saver.SaveAttribute("Color", color_);
    // Writes a pair of reals only when it differs from the given default, such as an anchor of
    // (0.5, 0.5).
    auto save2 = [&](const char* name, Vector2f v, Vector2f def) {
        if (!(v == def)) {
            float f[2] = {v.x, v.y};
            saver.SaveAttribute(name, detail::format_reals(f));
        }
    };
    save2("Anchor", anchor_, {0.5f, 0.5f});
    save2("Tile", tile_, {1, 1});
    save2("TileOffset", tile_offset_, {0, 0});
    // Written as four reals in the same order that set_fragment reads them.
    if (fragment_) {
        float f[4] = {fragment_->x, fragment_->y, fragment_->width, fragment_->height};
        saver.SaveAttribute("Fragment", detail::format_reals(f));
    }
    if (absolute_fragment_)
        saver.SaveAttribute("AbsoluteFragment", true);
    if (wrap_)
        saver.SaveAttribute("Wrap", true);
    if (!src_text_.empty())
        saver.SaveAttribute("Src", src_text_);
    if (!atlas_text_.empty())
        saver.SaveAttribute("Atlas", atlas_text_);
    if (!frame_name_.empty())
        saver.SaveAttribute("Frame", frame_name_.str());
    if (width_ != 0)
        saver.SaveAttribute("Width", width_);
    if (height_ != 0)
        saver.SaveAttribute("Height", height_);
    // FilterTexture is written only when auto filtration is off; reading it back through
    // set_filter turns auto filtration off again, so that state survives a save and reload.
    if (!auto_filtration_)
        saver.SaveAttribute("FilterTexture", filter_texture_);
}

// --- SpriteGrouper -----------------------------------------------------------

SpriteGrouper::SpriteGrouper(Atom name, Node* parent) : Node(name, parent) {}
SpriteGrouper::~SpriteGrouper() = default;

Node* SpriteGrouper::create(Node* parent, Atom name) { return new SpriteGrouper(name, parent); }

Atom SpriteGrouper::get_type() const {
    static const Atom type("SpriteGrouper");
    return type;
}

std::unique_ptr<Node> SpriteGrouper::clone() const {
    std::unique_ptr<SpriteGrouper> copy(new SpriteGrouper(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void SpriteGrouper::accept(NodeVisitor& visitor) { NodeVisitor::dispatch(visitor, *this); }

// Converts the node-level quad to the hardware quad type and hands it to the batch together with
// the sprite's texture.
void SpriteGrouper::add_quad(hard::Texture* texture, const SpriteQuad& quad) {
    batch_.add_quad(texture, hard::SpriteQuad{quad.corners, quad.uvs});
}

// Order matters here: the batch is cleared, then the children are walked so the sprites can add
// their quads, and only after that are the batched items built. Without hardware, or when every
// batch is empty, no item is added.
void SpriteGrouper::render_to_list(hard::RenderList& list, const Node* camera) {
    batch_.clear();
    // The sprite children hand their quads to the batch during the walk.
    Node::render_to_list(list, camera);
    hard::Hardware* hardware = detail::current_hardware();
    if (!hardware)
        return;
    bool any = false;
    for (const auto& b : batch_.batches())
        any = any || !b.quads.empty();
    if (!any)
        return;
    batch_.PrepareVB(*hardware);
    hard::RenderItem prototype;
    // The grouped quads are already in world space, so the item's world matrix carries only the
    // grouper's depth, like the item of a sprite drawn alone.
    prototype.world = Matrix4::translation({0, 0, get_world_matrix().m[2][3]});
    // Remembers where the appended items start, so that only those items get their alpha flag set
    // from their texture.
    std::size_t first = list.items().size();
    batch_.append_items(list, prototype);
    for (std::size_t i = first; i < list.items().size(); ++i) {
        auto& stage = list.items()[i].stages[0];
        stage.has_alpha = stage.texture && stage.texture->has_alpha();
    }
}

} // namespace kesto::lib3d::node
