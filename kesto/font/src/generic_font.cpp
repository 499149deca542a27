// Loading a font resource by name: the root element says which kind it is.

#include "kesto/font/font.h"
#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/document.h"

#include <algorithm>
#include <map>

namespace kesto::font {
namespace {

constexpr const char* kPlace = "kesto::font::GenericFontRep::GenericFontRep";

// Names whose loading is under way. Only a symbol atlas loads another font
// while it loads, so meeting a name again means an atlas over an atlas (in a
// ring, possibly over itself), which must fail instead of recursing.
std::vector<std::string>& loading() {
    static std::vector<std::string> names;
    return names;
}

class LoadingScope {
public:
    explicit LoadingScope(const std::string& name) { loading().push_back(name); }
    ~LoadingScope() { loading().pop_back(); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
};

} // namespace

GenericFontRep::GenericFontRep(const FilesystemString& name) : name_(name) {
    auto& names = loading();
    if (std::find(names.begin(), names.end(), name.str()) != names.end())
        throw Gluck(
            "kesto::lib3d::node::text::SymbolAtlasRep::{ctor}::TrueTypeExtractorVisitor::Visit",
            "Symbol atlases cannot be generated over another symbol atlas");
    LoadingScope scope(name.str());

    std::unique_ptr<resource::Resource> stream = resource::create_resource(name);
    if (!stream || !stream->is_valid())
        throw GluckBadResource(kPlace, "load() failed", name.str());
    const std::vector<std::uint8_t> bytes = resource::read_all(*stream);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    // Font first, then TrueTypeFont, then SymbolAtlas: the root element
    // decides, and a root of a known kind whose content is wrong fails with
    // that kind's own error.
    xml::parser::Document document(bytes.data(), bytes.size());
    if (!document.valid()) {
        logs::log_if_exists(name.str() + ": " + document.error() + "\n");
        throw GluckBadResource(kPlace, "load() failed", name.str());
    }
    const std::string root = document.GetRoot().GetName();
    if (root == "Font") {
        ProportionalDescription description;
        if (!read_proportional_description(text, description, name.str()))
            throw GluckBadResource("kesto::font::Proportional::Proportional", "load() failed",
                                   name.str());
        proportional_ = std::make_unique<Proportional>(name, std::move(description));
    } else if (root == "TrueTypeFont") {
        TrueTypeDescription description;
        if (!read_truetype_description(text, description, name.str()))
            throw GluckBadResource("kesto::font::TrueType::TrueType", "load() failed", name.str());
        truetype_ = std::make_unique<TrueType>(name, std::move(description));
    } else if (root == "SymbolAtlas") {
        symbol_atlas_ = std::make_unique<SymbolAtlasRep>(name, text);
    } else {
        logs::log_if_exists(name.str() + ": the root element \"" + root +
                            "\" is none of \"Font\", \"TrueTypeFont\", \"SymbolAtlas\"\n");
        throw GluckBadResource(kPlace, "load() failed", name.str());
    }
}

GenericFontRep::~GenericFontRep() = default;

void GenericFontRep::accept(Visitor& visitor) {
    if (truetype_)
        visitor.Visit(*truetype_);
    else if (proportional_)
        visitor.Visit(*proportional_);
    else if (symbol_atlas_)
        visitor.Visit(*symbol_atlas_);
}

std::shared_ptr<GenericFontRep> GenericFontRep::share(const FilesystemString& name) {
    // Weak references: the first holder loads, the last one's release frees.
    static std::map<std::string, std::weak_ptr<GenericFontRep>> cache;
    auto it = cache.find(name.str());
    if (it != cache.end())
        if (auto alive = it->second.lock())
            return alive;
    auto made = std::make_shared<GenericFontRep>(name);
    cache[name.str()] = made;
    if (cache.size() > 64 && cache.size() % 64 == 0)
        std::erase_if(cache, [](const auto& e) { return e.second.expired(); });
    return made;
}

} // namespace kesto::font
