/*
 * Builds the XML field tables for a material and its texture slots, and turns a parsed definition
 * into a Material that holds shared texture reps and writes its values onto render items. Each
 * texture child element is read through the same slot table. The constructor asks the per-kind
 * texture caches for the diffuse, emissive, bump and reflection images. apply then copies the
 * lighting values into a RenderItem and binds the diffuse texture, if there is one, to stage 0.
 */
#include "kesto/lib3d/material/material.h"

namespace kesto::lib3d::material {

using xml::Fields;

const Fields<TextureSlotDef>& texture_slot_fields() {
    static const Fields<TextureSlotDef> table = Fields<TextureSlotDef>()
                                                    .attribute("Image", &TextureSlotDef::image)
                                                    .attribute("Wrap", &TextureSlotDef::wrap);
    return table;
}

const Fields<MaterialDef>& material_fields() {
    // Diffuse, Emissive and Reflection are registered twice: once as attributes that fill the
    // value fields, and once as child elements that fill TextureSlotDef members.
    static const Fields<MaterialDef> table =
        Fields<MaterialDef>()
            .attribute("Diffuse", &MaterialDef::diffuse)
            .attribute("Ambient", &MaterialDef::ambient)
            .attribute("Emissive", &MaterialDef::emissive)
            .attribute("Specular", &MaterialDef::specular)
            .attribute("SpecularPower", &MaterialDef::specular_power)
            .attribute("Transparency", &MaterialDef::transparency)
            .attribute("Reflection", &MaterialDef::reflection)
            .child("Diffuse", &MaterialDef::diffuse_map, texture_slot_fields())
            .child("DiffuseRenderTarget", &MaterialDef::diffuse_render_target, texture_slot_fields())
            .child("Bump", &MaterialDef::bump_map, texture_slot_fields())
            .child("BumpRenderTarget", &MaterialDef::bump_render_target, texture_slot_fields())
            .child("Reflection", &MaterialDef::reflection_map, texture_slot_fields())
            .child("Emissive", &MaterialDef::emissive_map, texture_slot_fields());
    return table;
}

Material::Material(const MaterialDef& def, TextureRep::Loading loading) : def_(def) {
    // An empty image name leaves the slot null, and apply then skips it. Otherwise the cache hands
    // back the live rep already loaded under that file name, or starts a new one in the requested
    // loading mode.
    auto share = [&](const TextureSlotDef& slot) -> std::shared_ptr<TextureSimpleRep> {
        if (slot.image.empty())
            return nullptr;
        return TextureSimpleRep::share(FilesystemString(slot.image), loading);
    };
    diffuse_ = share(def.diffuse_map);
    emissive_ = share(def.emissive_map);
    bump_ = share(def.bump_map);
    // The reflection cube map takes no loading mode: it is always read in full before this
    // constructor returns.
    if (!def.reflection_map.image.empty())
        reflection_ = TextureReflectionRep::share(FilesystemString(def.reflection_map.image));
}

// Returns false while the diffuse picture is still decoding in the background. By then the colour
// fields have already been written, but stage 0 is left untouched.
bool Material::apply(hard::RenderItem& item, hard::Hardware& hardware) const {
    item.colour = def_.diffuse;
    item.ambient = def_.ambient;
    item.emissive = def_.emissive;
    item.specular = def_.specular;
    item.specular_power = def_.specular_power;
    item.transparency = def_.transparency;
    if (diffuse_) {
        hard::Texture* texture = diffuse_->get_texture(hardware);
        if (!texture)
            return false;
        // Stage 0 gets the device texture, the slot's wrap mode and whether the picture carries
        // alpha.
        item.stages[0] = {texture, def_.diffuse_map.wrap, diffuse_->has_alpha()};
    }
    return true;
}

} // namespace kesto::lib3d::material
