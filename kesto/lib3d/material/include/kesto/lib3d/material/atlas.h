#pragma once
// Texture atlases: one picture cut into named frames.
//
// An ".atlas" file has a root "Atlas" with "TextureSrc" (the picture) and
// any number of "Frame" children, each a "Name" and a rectangle in picture
// pixels from the top-left ("X", "Y", "Width", "Height", or all four at once
// as "Rect"). Frames keep their file order; a name that occurs twice finds
// the first. Atlases are shared by file name like textures.

#include "kesto/atom.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::lib3d::material {

struct AtlasFrame {
    Atom name;
    Recti rect; // picture pixels: left, top, width, height
};

struct AtlasDefinition {
    std::string texture_src;
    std::vector<AtlasFrame> frames;
};

// Texture coordinates of a rectangle: u0, v0 at its top-left, u1, v1 at its
// bottom-right.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool operator==(const UvRect&) const = default;
};

// Reads an atlas document from memory into def. False when the document is
// rejected (an unknown attribute or element, a bad value, a wrong root); a
// frame without a positive width and height raises Gluck with place
// "kesto::lib3d::material::AtlasDefinition::OnNode"; the log names the file.
bool parse_atlas_definition(std::string_view bytes, AtlasDefinition& def,
                            const std::string& name = {});

class TextureAtlasRep {
public:
    // The shared atlas of a file, loaded on first use.
    static std::shared_ptr<TextureAtlasRep> share(const FilesystemString& file,
                                                  TextureRep::Loading loading = TextureRep::default_loading());

    TextureAtlasRep() = default;

    // Parses the definition and creates (or shares) the texture of
    // "TextureSrc". A file that cannot be read or parsed raises
    // GluckBadResource "Failed to load atlas definition resource".
    void load(const FilesystemString& file,
              TextureRep::Loading loading = TextureRep::default_loading());
    // The same from a definition already read.
    void load(const FilesystemString& file, AtlasDefinition def,
              TextureRep::Loading loading = TextureRep::default_loading());

    // Gluck "Frame index N is out of range" / "Can't found frame \"name\"".
    const AtlasFrame& GetFrame(int index) const;
    const AtlasFrame& GetFrame(Atom name) const;
    // -1 when absent.
    int find_frame(Atom name) const;

    const std::vector<AtlasFrame>& frames() const { return frames_; }
    const FilesystemString& file() const { return file_; }
    const std::shared_ptr<TextureSimpleRep>& texture() const { return texture_; }

    // The frame's texture coordinates (the texture must be ready).
    UvRect frame_uv(const AtlasFrame& frame) const;

private:
    FilesystemString file_;
    std::vector<AtlasFrame> frames_;
    std::shared_ptr<TextureSimpleRep> texture_;
};

// Texture coordinates of a pixel rectangle (left, top, width, height, measured
// from the picture's top-left corner) in a texture whose row 0 holds the
// picture's bottom row: v0 is the rectangle's bottom edge, v1 its top edge.
UvRect pixel_rect_to_uv(const Recti& rect, int picture_height, int texture_width,
                        int texture_height);

} // namespace kesto::lib3d::material
