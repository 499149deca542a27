#pragma once
// Materials of the 3D node types ("Material" elements and the "Shader" /
// "Shaders" children of 3D nodes): colours, reals and texture slots. The 2D
// types use only colour, transparency and the diffuse texture.

#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/math.h"
#include "kesto/xml/fields.h"

#include <memory>
#include <string>

namespace kesto::lib3d::material {

struct TextureSlotDef {
    std::string image;
    bool wrap = true;
};

struct MaterialDef {
    Vector3f diffuse{1, 1, 1};
    Vector3f ambient{1, 1, 1};
    Vector3f emissive{0, 0, 0};
    Vector3f specular{0, 0, 0};
    float specular_power = 0;
    float transparency = 0;
    float reflection = 0;
    // Texture slots (child elements of the same names as some colours).
    TextureSlotDef diffuse_map;
    TextureSlotDef diffuse_render_target;
    TextureSlotDef bump_map;
    TextureSlotDef bump_render_target;
    TextureSlotDef reflection_map;
    TextureSlotDef emissive_map;
};

const xml::Fields<TextureSlotDef>& texture_slot_fields();
const xml::Fields<MaterialDef>& material_fields();

// A material ready to draw: its textures shared by picture name.
class Material {
public:
    explicit Material(const MaterialDef& def,
                      TextureRep::Loading loading = TextureRep::default_loading());
    const MaterialDef& def() const { return def_; }
    const std::shared_ptr<TextureSimpleRep>& diffuse_texture() const { return diffuse_; }
    const std::shared_ptr<TextureSimpleRep>& emissive_texture() const { return emissive_; }
    const std::shared_ptr<TextureSimpleRep>& bump_texture() const { return bump_; }
    const std::shared_ptr<TextureReflectionRep>& reflection_texture() const { return reflection_; }

    // Colours, transparency and the diffuse texture (stage 0) into an item;
    // false while a texture is still loading.
    bool apply(hard::RenderItem& item, hard::Hardware& hardware) const;

private:
    MaterialDef def_;
    std::shared_ptr<TextureSimpleRep> diffuse_, emissive_, bump_;
    std::shared_ptr<TextureReflectionRep> reflection_;
};

} // namespace kesto::lib3d::material
