/*
 * Loads localized texts from an XML document whose root is "Chapter" into a chapter, section and
 * phrase map, and looks phrases up in it. ParseMemory clears earlier state, validates the
 * document, records its Locale and fills the one chapter it holds. Parse and LoadTextService feed
 * it from a resource, and ReadStringsLocale parses only to read the locale. Every lookup miss
 * returns kTextNotFound. FormatText fills a placeholder, and ApplyTextIds pushes looked-up texts
 * into Text nodes of a scene tree.
 */
#include "game/text_service.h"

#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/logs/log.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/document.h"

namespace game {

namespace {

const kesto::Atom& default_name() {
    static const kesto::Atom name("default");
    return name;
}

} // namespace

kesto::WideString TextService::Lookup(kesto::Atom phrase) const {
    // The one-argument form searches the chapter and section both named "default"; phrases
    // elsewhere are reachable only through the three-argument Lookup.
    return Lookup(default_name(), default_name(), phrase);
}

bool TextServiceImpl::ParseMemory(std::string_view bytes, const std::string& name) {
    // Clearing first means a rejected document leaves no texts or locale from an earlier
    // successful parse.
    chapters_.clear();
    locale_.clear();
    kesto::xml::parser::Document document(bytes.data(), bytes.size());
    if (!document.valid()) {
        kesto::logs::log_if_exists("Strings document " + name + ": " + document.error() + "\n");
        return false;
    }
    const kesto::xml::parser::Node root = document.GetRoot();
    if (root.GetName() != "Chapter") {
        kesto::logs::log_if_exists("Strings document " + name + ": root element " + root.GetName() +
                                   " is not Chapter\n");
        return false;
    }
    // The locale is read before the name check, so even a chapter without a name reports its
    // locale to ReadStringsLocale.
    locale_ = root.GetAttribute("Locale");
    // Texts that are not valid UTF-8 cannot become UTF-16: the document is
    // refused rather than a text silently cut.
    try {
        const std::string chapter_name = root.GetAttribute("Name");
        if (chapter_name.empty())
            return true; // a chapter without a name holds nothing reachable
        // operator[] creates the entry; a document holds one root chapter, so after a parse
        // chapters_ has at most that one chapter.
        Chapter& chapter = chapters_[kesto::Atom(chapter_name)];
        for (const kesto::xml::parser::Node& section_node : root.GetChildren("Section")) {
            const std::string section_name = section_node.GetAttribute("Name");
            // Sections and phrases without a Name are skipped silently rather than failing the
            // document.
            if (section_name.empty())
                continue;
            Section& section = chapter[kesto::Atom(section_name)];
            for (const kesto::xml::parser::Node& phrase : section_node.GetChildren("Phrase")) {
                const std::string key = phrase.GetAttribute("Name");
                if (key.empty())
                    continue;
                // The first phrase of a name stays.
                section.emplace(kesto::Atom(key), phrase.GetAttributeW("Value"));
            }
        }
    } catch (const kesto::Gluck& gluck) {
        kesto::logs::log_if_exists("Strings document " + name + ": " + gluck.description() + "\n");
        // The half-filled chapter is dropped, but locale_ keeps the value read above.
        chapters_.clear();
        return false;
    }
    return true;
}

bool TextServiceImpl::Parse(kesto::resource::Resource& stream) {
    // The whole resource is read into memory first; its name only labels log messages.
    const std::vector<std::uint8_t> bytes = kesto::resource::read_all(stream);
    return ParseMemory(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       stream.name());
}

kesto::WideString TextServiceImpl::Lookup(kesto::Atom chapter, kesto::Atom section,
                                          kesto::Atom phrase) const {
    auto c = chapters_.find(chapter);
    if (c == chapters_.end())
        return kesto::WideString(kTextNotFound);
    auto s = c->second.find(section);
    if (s == c->second.end())
        return kesto::WideString(kTextNotFound);
    auto p = s->second.find(phrase);
    if (p == s->second.end())
        return kesto::WideString(kTextNotFound);
    return p->second;
}

std::unique_ptr<TextServiceImpl> LoadTextService(const kesto::FilesystemString& path) {
    auto service = std::make_unique<TextServiceImpl>();
    std::unique_ptr<kesto::resource::Resource> stream = kesto::resource::create_resource(path);
    // Any failure, whether no resource, an invalid stream or a rejected document, becomes a
    // GluckBadResource carrying the path, so a returned service always holds a parsed document.
    if (!stream || !stream->is_valid() || !service->Parse(*stream))
        throw kesto::GluckBadResource("game::StringsDefinition::OnNode",
                                      "Text service couldn't parse resource", path.str());
    return service;
}

std::string ReadStringsLocale(const kesto::FilesystemString& path) {
    std::unique_ptr<kesto::resource::Resource> stream = kesto::resource::create_resource(path);
    if (!stream || !stream->is_valid())
        return {};
    // A temporary service parses the full document just to report its Locale; an unopenable or
    // rejected file gives an empty string.
    TextServiceImpl service;
    if (!service.Parse(*stream))
        return {};
    return service.GetLocale();
}

kesto::WideString FormatText(kesto::WideString text, std::u16string_view value) {
    // Only the first "%s" is replaced: "%s of %s" with "3" gives "3 of %s", and text without "%s"
    // comes back unchanged.
    const std::size_t at = text.find(u"%s");
    if (at != kesto::WideString::npos)
        text.replace(at, 2, value);
    return text;
}

int ApplyTextIds(kesto::lib3d::node::Node& root, const TextService& texts) {
    static const kesto::Atom text_attribute("Text");
    int count = 0;
    // Only Text nodes with a non-empty text id are set; the id is looked up in the default chapter
    // and section, so a missing id writes kTextNotFound into the node.
    if (auto* text = dynamic_cast<kesto::lib3d::node::Text*>(&root);
        text && !text->get_text_id().empty()) {
        text->set_attribute(text_attribute, texts.Lookup(kesto::Atom(text->get_text_id())));
        ++count;
    }
    // Recurses through every child, so the result counts the Text nodes set in the whole subtree.
    for (const auto& child : root.children())
        count += ApplyTextIds(*child, texts);
    return count;
}

} // namespace game
