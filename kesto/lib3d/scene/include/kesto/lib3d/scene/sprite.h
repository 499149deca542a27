#pragma once
// "Sprite": a quad showing a picture or one frame of an atlas, the node
// behind every shape, monster and HUD picture; and "SpriteGrouper", which
// draws the quads of its sprite children from one vertex buffer per texture.
//
// A sprite's quad is computed in world space (z flattened to 0) whenever the
// sprite moves or what it shows changes; its render item carries only the
// node's depth, so sprites sort by z like everything else.

#include "kesto/lib3d/hard/sprite_batch.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/geometry.h"
#include "kesto/lib3d/scene/vertex_cache.h"

#include <memory>
#include <optional>

namespace kesto::lib3d::material {
class TextureSimpleRep;
class TextureAtlasRep;
} // namespace kesto::lib3d::material

namespace kesto::lib3d::node {

class SpriteGrouper;

class Sprite : public Node {
public:
    explicit Sprite(Atom name = Atom(), Node* parent = nullptr);
    ~Sprite() override;

    using Node::get_attribute;
    using Node::set_attribute;
    bool set_attribute(Atom name, double value) override;
    bool set_attribute(Atom name, const FilesystemString& value) override;
    bool set_attribute(Atom name, const WideString& value) override;
    bool set_attribute(Atom name, const Vector3f& value) override;
    bool get_attribute(Atom name, double& value) const override;
    bool get_attribute(Atom name, Vector3f& value) const override;
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void render_to_list(hard::RenderList& list, const Node* camera) override;
    void accept(NodeVisitor& visitor) override;

    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    bool OnEndNode(xml::Provider& provider) override;
    void OnSaveAttributes(xml::Saver& saver) override;

    static Node* create(Node* parent, Atom name);

    // What the sprite shows. A picture ("Src") wins over an atlas frame.
    void set_src(const FilesystemString& src);
    void set_atlas(const FilesystemString& atlas);
    // Selects a frame of the atlas by name or index; Gluck from the atlas
    // when there is no such frame.
    void set_frame(Atom name);
    void set_frame_index(int index);
    int get_frame_index() const { return frame_index_; }

    double get_transparency() const { return transparency_; }
    void set_transparency(double t) { transparency_ = t; }
    double get_specular_level() const { return specular_level_; }
    const Vector3f& get_color() const { return color_; }
    void set_color(const Vector3f& c) { color_ = c; }
    const Vector2f& get_anchor() const { return anchor_; }
    void set_anchor(const Vector2f& a);
    void set_size(int width, int height);
    void set_fragment(std::optional<Fragment> fragment, bool absolute);

    // The drawn size: "Width" / "Height" when not 0, else the picture's or
    // the frame's pixels, 0 while nothing is loaded.
    Vector2f get_size() const;
    // What controls bound to the sprite hit (node position, local units).
    Rectf get_bounds() const;

    // The quad for the current world matrix and how it maps into the
    // texture; the texture is null when nothing is loaded.
    SpriteQuad compute_quad() const;
    // The quad's rectangle in the sprite's own space, with its texture
    // coordinates: what the quad is made of besides the world matrix.
    SpriteRect compute_rect() const;
    hard::Texture* texture_for(hard::Hardware& hardware);
    // Linear filtering, or nearest-pixel sampling for a sprite drawn 1:1.
    bool filtering() const;

protected:
    Sprite(const Sprite& other, std::nullptr_t);

private:
    struct Fields;
    TexCoordMap tex_coord_map() const;
    material::TextureSimpleRep* shown_texture() const;

    double transparency_ = 0;
    double specular_level_ = 0;
    Vector3f color_{1, 1, 1};
    Vector2f anchor_{0.5f, 0.5f};
    Vector2f tile_{1, 1};
    Vector2f tile_offset_{0, 0};
    std::optional<Fragment> fragment_;
    bool absolute_fragment_ = false;
    bool wrap_ = false;
    int width_ = 0, height_ = 0;
    bool filter_texture_ = false;
    bool auto_filtration_ = true;
    FilesystemString src_;
    std::string src_text_;
    std::shared_ptr<material::TextureSimpleRep> picture_;
    FilesystemString atlas_file_;
    std::string atlas_text_;
    std::shared_ptr<material::TextureAtlasRep> atlas_;
    Atom frame_name_;   // as read; resolved when the element ends
    int frame_index_ = -1;
    detail::VertexCache vertices_;
    SpriteQuad built_{};
    SpriteRect built_rect_{};  // what built_ was placed from
    Matrix4 built_world_;      // the world matrix built_ was made with
    bool built_valid_ = false; // cleared by every change of the quad's other inputs
};

class SpriteGrouper : public Node {
public:
    explicit SpriteGrouper(Atom name = Atom(), Node* parent = nullptr);
    ~SpriteGrouper() override;

    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void render_to_list(hard::RenderList& list, const Node* camera) override;
    void accept(NodeVisitor& visitor) override;

    static Node* create(Node* parent, Atom name);

    // Called by sprite children while the grouper draws.
    void add_quad(hard::Texture* texture, const SpriteQuad& quad);
    const hard::RenderSpriteBatch& batch() const { return batch_; }

protected:
    SpriteGrouper(const SpriteGrouper& other, std::nullptr_t) : Node(other, nullptr) {}

private:
    hard::RenderSpriteBatch batch_;
};

} // namespace kesto::lib3d::node
