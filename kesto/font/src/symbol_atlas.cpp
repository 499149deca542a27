// Symbol atlases: a dictionary of characters rendered once from a TrueType
// description into one texture. The definition's content is element text,
// so it is read through the document view.

#include "kesto/font/font.h"
#include "kesto/font/text_bitmap.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/logs/log.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/xml/document.h"
#include "truetext/atlas.h"
#include "truetext/font.h"

#include <cmath>

namespace kesto::font {
namespace {

constexpr const char* kPlace = "kesto::lib3d::node::text::SymbolAtlasRep::SymbolAtlasRep";
constexpr const char* kDefinitionText = "Failed to load symbol atlas definition resource";
constexpr const char* kVisitPlace =
    "kesto::lib3d::node::text::SymbolAtlasRep::{ctor}::TrueTypeExtractorVisitor::Visit";

// Drops leading and trailing spaces, tabs and line breaks; an all-whitespace text gives an empty
// string.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Records the font only when it is a TrueType description; the other two kinds throw, so found
// stays null only if the rep holds no kind.
class TrueTypeExtractorVisitor : public GenericFontRep::Visitor {
public:
    void Visit(TrueType& font) override { found = &font; }
    void Visit(Proportional&) override {
        throw Gluck(kVisitPlace, "Symbol atlases cannot be generated over proportional fonts");
    }
    void Visit(SymbolAtlasRep&) override {
        throw Gluck(kVisitPlace, "Symbol atlases cannot be generated over another symbol atlas");
    }
    const TrueType* found = nullptr;
};

} // namespace

SymbolAtlasRep::SymbolAtlasRep(const FilesystemString& name, std::string_view text) : name_(name) {
    xml::parser::Document document(text.data(), text.size());
    const xml::parser::Node root = document.GetRoot();
    const xml::parser::Node font = root.GetChild("Font");
    const xml::parser::Node dictionary = root.GetChild("Dictionary");
    // Invalid XML, a different root, or a missing Font or Dictionary child all give the same
    // definition error.
    if (!document.valid() || root.GetName() != "SymbolAtlas" || !font || !dictionary)
        throw GluckBadResource(kPlace, kDefinitionText, name.str());
    std::string font_text;
    try {
        font_text = trim(font.GetValue());
        dictionary_ = dictionary.GetValueW();
    } catch (const Gluck&) {
        throw GluckBadResource(kPlace, kDefinitionText, name.str());
    }
    if (font_text.empty() || dictionary_.empty())
        throw GluckBadResource(kPlace, kDefinitionText, name.str());
    font_name_ = FilesystemString(font_text);

    // Held for the atlas's lifetime, which keeps truetype_ valid; an atlas named here is refused
    // either while loading or by the visitor.
    font_ = GenericFontRep::share(font_name_);
    TrueTypeExtractorVisitor visitor;
    font_->accept(visitor);
    if (!visitor.found)
        throw Gluck(kPlace, "Given font isn't a true type one");
    truetype_ = visitor.found;
    const std::shared_ptr<TrueText::FontImpl>& ttf = truetype_->font();

    try {
        TrueText::AtlasLayouter layouter(ttf);
        layouter.SetText(dictionary_);
        // FitAtlas chooses the size; the buffer is zeroed so unused space is transparent black,
        // with a row stride of width times 4.
        const auto [width, height] = TrueText::FitAtlas(layouter, *ttf);
        width_ = width;
        height_ = height;
        pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        layouter.Draw({pixels_.data(), 0, width * 4, width, height});
        for (const TrueText::AtlasGlyph& g : layouter.Glyphs())
            glyphs_[g.character] = Glyph{g.x, g.y, g.width, g.height, g.left, g.top, g.advance26};
        // The descent grows by the outline width rounded up, else by a downward shadow offset; a
        // 1.5-pixel outline adds 2.
        int below = ttf->Descender();
        if (ttf->Outline().enabled)
            below += static_cast<int>(std::ceil(ttf->Outline().width));
        else if (ttf->Shadow().enabled && ttf->Shadow().dy > 0)
            below += ttf->Shadow().dy;
        descent_ = below;
    } catch (const TrueText::Error& e) {
        // TrueText's error text is logged and becomes the description of the resource error.
        logs::log_if_exists(name.str() + ": " + e.what() + "\n");
        throw GluckBadResource(kPlace, e.what(), name.str());
    }
    // The total height equals the height, so rows are only flipped to bottom-first, with no
    // padding.
    texture_ = lib3d::material::TextureSimpleRep::from_picture(
        name, picture_from_rows(width_, height_, pixels_, height_));
}

SymbolAtlasRep::~SymbolAtlasRep() = default;

// The pointer stays valid while the atlas lives, since glyphs_ is only filled during construction.
const SymbolAtlasRep::Glyph* SymbolAtlasRep::glyph(char16_t c) const {
    auto it = glyphs_.find(c);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float SymbolAtlasRep::size() const {
    return truetype_->font()->Size();
}

} // namespace kesto::font
