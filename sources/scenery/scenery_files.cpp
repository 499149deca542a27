/*
 * Tells whether a scenery file may be used. In required mode the answer is always yes; otherwise
 * the file is tried as a resource.
 */
#include "scenery/scenery_files.h"

#include "kesto/pictureformat/picture.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/resource/resource.h"

namespace tarbell {

bool FileAvailable(const std::string& file, PictureMode mode) {
    if (mode == PictureMode::Required)
        return true;
    return kesto::resource::create_resource(kesto::FilesystemString(file)) != nullptr;
}

bool PictureAvailable(const std::string& picture, PictureMode mode) {
    if (mode == PictureMode::Required)
        return true;
    // A picture counts as found when any candidate suffix, appended to its path, names an
    // available file.
    for (std::string_view suffix : kesto::pictureformat::candidate_suffixes)
        if (FileAvailable(picture + std::string(suffix), mode))
            return true;
    return false;
}

} // namespace tarbell
