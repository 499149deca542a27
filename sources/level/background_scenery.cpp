/*
 * Builds one background image under the scene root, chosen and tinted by the level's type and
 * placed and scaled from the field metrics; Update does nothing, so the picture stays as attached.
 */
#include "level/background_scenery.h"

#include "kesto/lib3d/scene/image.h"
#include "kesto/resource/filesystem_string.h"

#include <string>

namespace tarbell {

void BackgroundScenery::Attach(kesto::lib3d::node::Node& sceneRoot) {
    using namespace kesto;
    const char* name = type_ == BackgroundType::Night        ? "main_bg_night"
                       : type_ == BackgroundType::Underwater ? "main_bg_underwater"
                                                             : "main_bg";
    auto* image = new lib3d::node::Image(Atom("Background"), &sceneRoot);
    image->set_src(FilesystemString(std::string("data/decorations/") + name));
    if (type_ == BackgroundType::Night)
        image->set_color({0.2f, 0.2f, 0.4f});
    // x is 480 scaled; y is 320 scaled plus half the extra height, which keeps the picture centred
    // in the added height.
    image->set_position(
        {480.0f * metrics_.scale, metrics_.extraHeight * 0.5f + 320.0f * metrics_.scale, kDepth});
    const float k = metrics_.backgroundCoefficient;
    image->set_scale({k, k, 1.0f});
}

} // namespace tarbell
