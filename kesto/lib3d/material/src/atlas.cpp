/*
 * Reads atlas documents through field tables, shares loaded atlases by file name, and maps frame
 * rectangles to texture coordinates. load reads the file into an AtlasDefinition, keeps its frames
 * and shares the picture's texture; share wraps load with a cache of weak references. frame_uv
 * answers the zero rectangle until the shared texture is ready.
 */
#include "kesto/lib3d/material/atlas.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/stream_resource.h"

#include <map>

namespace kesto::lib3d::material {

namespace {

using xml::Fields;

// Built once. X, Y, Width and Height each fill one member of rect, "Rect" fills all four, and the
// end handler checks the frame after its attributes are read.
const Fields<AtlasFrame>& frame_fields() {
    static const Fields<AtlasFrame> table =
        Fields<AtlasFrame>()
            .attribute("Name", &AtlasFrame::name)
            .attribute("X", [](AtlasFrame& f, std::string_view v) { return xml::convert(v, f.rect.left); })
            .attribute("Y", [](AtlasFrame& f, std::string_view v) { return xml::convert(v, f.rect.top); })
            .attribute("Width", [](AtlasFrame& f, std::string_view v) { return xml::convert(v, f.rect.width); })
            .attribute("Height", [](AtlasFrame& f, std::string_view v) { return xml::convert(v, f.rect.height); })
            .attribute("Rect", &AtlasFrame::rect)
            .on_end([](AtlasFrame& f, xml::Provider& provider) {
                // A frame without area can never be drawn and would divide
                // by zero in whoever scales to it. A plain Gluck (its exit
                // status and text at the process entry); the log names the
                // file and the frame.
                if (f.rect.width <= 0 || f.rect.height <= 0) {
                    logs::log_if_exists("Atlas " + provider.resource_name() + ": frame \"" + f.name.str() +
                                        "\" is " + std::to_string(f.rect.width) + " x " +
                                        std::to_string(f.rect.height) + " pixels\n");
                    throw Gluck("kesto::lib3d::material::AtlasDefinition::OnNode",
                                "Atlas width and height should be greater then 0");
                }
                return true;
            });
    return table;
}

const Fields<AtlasDefinition>& atlas_fields() {
    // The root element's name, "Atlas", is given by the callers, not by this table.
    static const Fields<AtlasDefinition> table =
        Fields<AtlasDefinition>()
            .attribute("TextureSrc", &AtlasDefinition::texture_src)
            .children("Frame", &AtlasDefinition::frames, frame_fields());
    return table;
}

constexpr const char* load_place = "kesto::lib3d::material::TextureAtlasRep::load";
constexpr const char* frame_place = "kesto::lib3d::material::TextureAtlasRep::GetFrame";

} // namespace

bool parse_atlas_definition(std::string_view bytes, AtlasDefinition& def, const std::string& name) {
    // Uses the same table as load, so both accept the same documents.
    xml::TableObject<AtlasDefinition> reader(def, atlas_fields());
    return xml::parse_memory(bytes, "Atlas", reader, name);
}

std::shared_ptr<TextureAtlasRep> TextureAtlasRep::share(const FilesystemString& file,
                                                        TextureRep::Loading loading) {
    // Weak references: an atlas lives only while someone holds it, and an expired entry is
    // overwritten by the next share of that file. loading matters only on the first share.
    static std::map<std::string, std::weak_ptr<TextureAtlasRep>> cache;
    auto it = cache.find(file.str());
    if (it != cache.end())
        if (auto alive = it->second.lock())
            return alive;
    auto atlas = std::make_shared<TextureAtlasRep>();
    atlas->load(file, loading);
    // Written only after load returns, so a file that throws leaves no entry.
    cache[file.str()] = atlas;
    return atlas;
}

void TextureAtlasRep::load(const FilesystemString& file, TextureRep::Loading loading) {
    AtlasDefinition def;
    xml::TableObject<AtlasDefinition> reader(def, atlas_fields());
    xml::load_object(file, "Atlas", reader, load_place, "Failed to load atlas definition resource");
    load(file, std::move(def), loading);
}

void TextureAtlasRep::load(const FilesystemString& file, AtlasDefinition def,
                           TextureRep::Loading loading) {
    file_ = file;
    frames_ = std::move(def.frames);
    // With async loading the texture may still be reading, so frame_uv answers zero until it is
    // ready.
    texture_ = TextureSimpleRep::share(FilesystemString(def.texture_src), loading);
}

const AtlasFrame& TextureAtlasRep::GetFrame(int index) const {
    if (index < 0 || index >= static_cast<int>(frames_.size()))
        throw Gluck(frame_place, "Frame index " + std::to_string(index) + " is out of range");
    return frames_[index];
}

const AtlasFrame& TextureAtlasRep::GetFrame(Atom name) const {
    int index = find_frame(name);
    if (index < 0)
        throw Gluck(frame_place, "Can't found frame \"" + name.str() + "\"");
    return frames_[index];
}

int TextureAtlasRep::find_frame(Atom name) const {
    for (std::size_t i = 0; i < frames_.size(); ++i)
        if (frames_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

UvRect pixel_rect_to_uv(const Recti& rect, int picture_height, int texture_width,
                        int texture_height) {
    // A texture without size gives the zero rectangle instead of dividing by zero.
    if (texture_width <= 0 || texture_height <= 0)
        return {};
    float w = float(texture_width), h = float(texture_height);
    // The rectangle is measured from the picture's top; texture rows start at
    // the picture's bottom row.
    const int bottom = picture_height - rect.top - rect.height;
    // Picture height 100, texture 128 x 128, rect left 10, top 20, width 30, height 40: bottom =
    // 100 - 20 - 40 = 40, so u0 = 10/128, v0 = 40/128, u1 = 40/128, v1 = 80/128.
    return {float(rect.left) / w, float(bottom) / h, float(rect.left + rect.width) / w,
            float(bottom + rect.height) / h};
}

UvRect TextureAtlasRep::frame_uv(const AtlasFrame& frame) const {
    if (!texture_ || !texture_->is_ready())
        return {};
    // Divides by the texture's sizes, not the picture's, because the texture is the picture
    // rounded up to powers of two.
    return pixel_rect_to_uv(frame.rect, texture_->picture_height(), texture_->texture_width(),
                            texture_->texture_height());
}

} // namespace kesto::lib3d::material
