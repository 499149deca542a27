// Proportional bitmap fonts: letters are rectangles of one picture, named
// after the font file without its extension.

#include "kesto/font/font.h"
#include "kesto/lib3d/material/texture.h"

namespace kesto::font {
namespace {

// Strips the extension only when the last dot follows the last slash, so "data/fonts/pixel.font"
// gives "data/fonts/pixel" while "data/v1.2/pixel" stays whole; the lowercase flag is carried
// over.
FilesystemString picture_name(const FilesystemString& font) {
    std::string text = font.str();
    const auto slash = text.find_last_of('/');
    const auto dot = text.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        text.resize(dot);
    return FilesystemString(text, font.lowercase());
}

} // namespace

Proportional::Proportional(const FilesystemString& name, ProportionalDescription description)
    : name_(name), description_(std::move(description)),
      texture_(lib3d::material::TextureSimpleRep::share(picture_name(name))) {}

Proportional::~Proportional() = default;

// Falls back to the letter of code 0, then to an all-zero letter; a zero Height takes the font's
// Height and a zero BaseWidth takes the letter's Width, e.g. Width 7 with BaseWidth 0 advances 7.
Letter Proportional::letter(char16_t c) const {
    auto it = description_.letters.find(c);
    if (it == description_.letters.end())
        it = description_.letters.find(0);
    if (it == description_.letters.end())
        return {};
    Letter l = it->second;
    if (l.height == 0)
        l.height = description_.height;
    if (l.base_width == 0)
        l.base_width = l.width;
    return l;
}

} // namespace kesto::font
