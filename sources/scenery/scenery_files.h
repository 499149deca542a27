#pragma once
// Finding the scenery's files, with the headless allowance: where pictures
// are optional (tests, command-line players without the generated data) a
// file that is not there is left out instead of failing.

#include "level/level_services.h"

#include <string>

namespace tarbell {

// Whether a picture may be loaded: always when pictures are required;
// otherwise only when one of the picture loader's file forms of that name
// ("name.png" ...) exists.
bool PictureAvailable(const std::string& picture, PictureMode mode);
// The same for a file named in full ("data/shapes/bomb.atlas").
bool FileAvailable(const std::string& file, PictureMode mode);

} // namespace tarbell
