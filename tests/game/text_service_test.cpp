/*
 * Checks the text service, which reads a strings document of chapters, sections and phrases. It
 * looks phrases up by chapter, section and name, and fills Text nodes by their TextId. A lookup
 * that finds nothing returns "--- Not Found ---" instead of failing. Further tests cover refused
 * documents, loading by path, reading the locale and inserting the player's name.
 */
#include "framework_fixture.h"
#include "game/text_service.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/lib3d/scene/text.h"

#include <gtest/gtest.h>

using game::TextServiceImpl;
using kesto::Atom;
using kesto::WideString;

namespace {

// The document holds edge cases on purpose: a repeated game_quit, attributes in reverse order, a
// phrase without a name, a phrase without a value, and a section without a name.
const char* kStrings = R"(<?xml version="1.0" encoding="UTF-8"?>
<Chapter Name="default" Locale="de">
  <Section Name="default" Locale="de">
    <Phrase Name="game_quit" Value="Wirklich beenden?"/>
    <Phrase Name="welcome" Value="Hallo, %s! Schön, dich zu sehen."/>
    <Phrase Name="game_quit" Value="second of the name"/>
    <Phrase Value="kept though written first" Name="order"/>
    <Phrase Value="no name"/>
    <Phrase Name="empty"/>
  </Section>
  <Section Name="menu"><Phrase Name="play" Value="Spielen"/></Section>
  <Section><Phrase Name="lost" Value="section without a name"/></Section>
</Chapter>)";

// Only the first game_quit is kept, and a phrase without Value reads as empty. A section without a
// name cannot be reached. The one-argument Lookup finds game_quit from the default chapter and
// section.
TEST(TextService, LooksUpPhrasesAndFallsBack) {
    TextServiceImpl texts;
    ASSERT_TRUE(texts.ParseMemory(kStrings, "strings.xml"));
    EXPECT_EQ(texts.GetLocale(), "de");
    struct Case {
        const char* chapter;
        const char* section;
        const char* phrase;
        std::u16string expected;
    };
    const Case cases[] = {
        {"default", "default", "game_quit", u"Wirklich beenden?"}, // the first of a name stays
        {"default", "default", "welcome", u"Hallo, %s! Sch\u00f6n, dich zu sehen."},
        {"default", "default", "order", u"kept though written first"},
        {"default", "default", "empty", u""},
        {"default", "menu", "play", u"Spielen"},
        {"default", "default", "play", u"--- Not Found ---"},      // another section's phrase
        {"default", "nowhere", "play", u"--- Not Found ---"},      // no such section
        {"other", "default", "game_quit", u"--- Not Found ---"},   // no such chapter
        {"default", "default", "Game_Quit", u"--- Not Found ---"}, // keys are exact
        {"default", "default", "lost", u"--- Not Found ---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.phrase);
        EXPECT_EQ(texts.Lookup(Atom(c.chapter), Atom(c.section), Atom(c.phrase)), c.expected);
    }
    EXPECT_EQ(texts.Lookup(Atom("game_quit")), u"Wirklich beenden?");
}

// Each broken document is parsed right after a good one. The failed parse must also drop the good
// phrases, and the file name given to ParseMemory must appear in the log.
TEST(TextService, EmptyServiceAndBrokenDocuments) {
    TextServiceImpl texts;
    EXPECT_EQ(texts.Lookup(Atom("game_quit")), u"--- Not Found ---");

    tarbell::test::LogCapture log;
    const char* broken[] = {
        "<Chapter Name=\"default\"><Section>", // not well-formed
        "<Strings Name=\"default\"/>",         // wrong root
        "",                                    // nothing at all
        ("<Chapter Name=\"default\"><Section Name=\"default\"><Phrase Name=\"x\" "
         "Value=\"\xff\xfe\"/></Section></Chapter>"), // not UTF-8
    };
    for (const char* doc : broken) {
        SCOPED_TRACE(doc);
        ASSERT_TRUE(texts.ParseMemory(kStrings));
        EXPECT_FALSE(texts.ParseMemory(doc, "bad.xml"));
        // A refused document leaves nothing half-read behind.
        EXPECT_EQ(texts.Lookup(Atom("game_quit")), u"--- Not Found ---");
    }
    EXPECT_NE(log.text().find("bad.xml"), std::string::npos);
}

// LoadTextService throws with the path as the resource, for a broken file and for a missing one
// alike. ReadStringsLocale gives an empty locale for a missing file instead of throwing.
TEST(TextService, LoadingNamesTheFile) {
    tarbell::test::LogCapture log;
    tarbell::test::MemoryFiles files;
    files.Add("data/strings.xml", kStrings);
    files.Add("data/broken.xml", "<Chapter");
    EXPECT_EQ(game::LoadTextService("data/strings.xml")->Lookup(Atom("game_quit")),
              u"Wirklich beenden?");
    EXPECT_EQ(game::ReadStringsLocale("data/strings.xml"), "de");
    EXPECT_EQ(game::ReadStringsLocale("data/missing.xml"), "");
    for (const char* path : {"data/broken.xml", "data/missing.xml"}) {
        const auto thrown = tarbell::test::Catch([&] { game::LoadTextService(path); });
        EXPECT_EQ(thrown.type, "GluckBadResource");
        EXPECT_EQ(thrown.where, "game::StringsDefinition::OnNode");
        EXPECT_EQ(thrown.description, "Text service couldn't parse resource");
        EXPECT_EQ(thrown.resource, path);
    }
}

// Only the first %s is replaced; text without %s comes back unchanged.
TEST(TextService, FormatsThePlayersName) {
    EXPECT_EQ(game::FormatText(u"Hi %s, %s?", u"Ann"), u"Hi Ann, %s?");
    EXPECT_EQ(game::FormatText(u"No name here", u"Ann"), u"No name here");
    EXPECT_EQ(game::FormatText(u"%s", u"\u00c5sa"), u"\u00c5sa");
}

TEST(TextService, TextNodesGetTheirTexts) {
    // Node types are registered before parsing, so the Text elements become Text nodes; the
    // static_cast below relies on this.
    kesto::lib3d::node::register_engine_node_types();
    TextServiceImpl texts;
    ASSERT_TRUE(texts.ParseMemory(kStrings));
    std::unique_ptr<kesto::lib3d::node::Node> scene(kesto::lib3d::node::create_from_memory(
        Atom("root"), nullptr,
        R"(<Scene><Node Name="Panel"><Text Name="Question" TextId="game_quit"/>
             <Text Name="Missing" TextId="nothing"/><Text Name="Plain" Text="as is"/></Node></Scene>)",
        "inline.scene"));
    // Returns 2, counting both nodes that carry a TextId, including the one whose id is missing.
    // That node gets the not-found text, and the node with plain Text keeps it.
    EXPECT_EQ(game::ApplyTextIds(*scene, texts), 2);
    auto text = [&](const char* name) {
        return static_cast<kesto::lib3d::node::Text*>(scene->find_node(Atom(name), true))
            ->get_text();
    };
    EXPECT_EQ(text("Question"), u"Wirklich beenden?");
    EXPECT_EQ(text("Missing"), u"--- Not Found ---");
    EXPECT_EQ(text("Plain"), u"as is");
}

} // namespace
