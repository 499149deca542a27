#pragma once
// The texts the player reads.
//
// A strings document holds one chapter of sections of phrases:
//
//     <Chapter Name="default" Locale="en">
//       <Section Name="default">
//         <Phrase Name="game_quit" Value="Do you really want to quit?"/>
//       </Section>
//     </Chapter>
//
// The text service keeps them as chapter -> section -> phrase -> UTF-16
// text and answers "--- Not Found ---" for anything it does not hold, so a
// missing text never stops the game. The program always looks up chapter
// "default", section "default". Texts that name the player hold "%s".
//
// The document is read leniently: elements without a "Name" are skipped,
// unknown attributes and elements are ignored; a second phrase of the same
// name in one section keeps the first. A phrase's "Value" counts in
// whichever order the attributes are written. Main thread only.

#include "game/service_provider.h"
#include "kesto/atom.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/text.h"

#include <map>
#include <string>
#include <string_view>

namespace kesto::resource {
class Resource;
}
namespace kesto::lib3d::node {
class Node;
}

namespace game {

inline constexpr std::u16string_view kTextNotFound = u"--- Not Found ---";

// Registered under ServiceKindOf<TextService>(); look it up by this class.
class TextService : public Service {
public:
    // The phrase text, or "--- Not Found ---".
    virtual kesto::WideString Lookup(kesto::Atom chapter, kesto::Atom section,
                                     kesto::Atom phrase) const = 0;
    // The same in chapter "default", section "default".
    kesto::WideString Lookup(kesto::Atom phrase) const;
};

class TextServiceImpl : public TextService {
public:
    // Empties the service and reads a strings document. False when the
    // stream holds no well-formed document with the root element "Chapter";
    // the reason is written to the log.
    bool Parse(kesto::resource::Resource& stream);
    bool ParseMemory(std::string_view bytes, const std::string& name = {});

    using TextService::Lookup;
    kesto::WideString Lookup(kesto::Atom chapter, kesto::Atom section,
                             kesto::Atom phrase) const override;

    // The root's "Locale" attribute of the document read last ("" if none).
    const std::string& GetLocale() const { return locale_; }
    bool Empty() const { return chapters_.empty(); }

private:
    using Section = std::map<kesto::Atom, kesto::WideString>;
    using Chapter = std::map<kesto::Atom, Section>;
    std::map<kesto::Atom, Chapter> chapters_;
    std::string locale_;
};

// Reads a strings document from the file system into a new service; throws
// GluckBadResource("game::StringsDefinition::OnNode", "Text service couldn't
// parse resource", path) when it cannot be opened or parsed.
std::unique_ptr<TextServiceImpl> LoadTextService(const kesto::FilesystemString& path);

// The "Locale" attribute of a strings document's root element; "" when the
// file cannot be read.
std::string ReadStringsLocale(const kesto::FilesystemString& path);

// text with its first "%s" replaced by value (unchanged when it has none).
kesto::WideString FormatText(kesto::WideString text, std::u16string_view value);

// Gives every "Text" node under root that names a "TextId" its text from
// the service (its "Text" attribute is set). Returns how many were set.
int ApplyTextIds(kesto::lib3d::node::Node& root, const TextService& texts);

} // namespace game
