/*
 * Tests the Document tree reader over in-memory and resource-backed XML. The local parse helper
 * builds a Document from a buffer, and GetRoot hands out Node values that are queried for names,
 * attributes, children, text and source lines. A child lookup that misses gives a null Node;
 * further lookups on it read as empty, but asking for its value throws Gluck. A malformed buffer
 * gives an invalid Document with no root and with error text that names the line. Document::load
 * goes through the resource manager and reports failures as GluckBadResource carrying the caller's
 * where string and the resource name.
 */
#include "kesto/gluck.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/document.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kesto;
using kesto::xml::parser::Document;
using kesto::xml::parser::Node;

namespace {

// The Document is given a pointer and a size rather than a terminated string, so the view's length
// decides how much is parsed.
std::unique_ptr<Document> parse(std::string_view xml) {
    return std::make_unique<Document>(xml.data(), xml.size());
}

// Turns each node into "Name:id" so that order and identity are checked in one comparison. A node
// with no id gives "Name:", because a missing attribute reads as empty.
std::vector<std::string> names(const std::vector<Node>& nodes) {
    std::vector<std::string> out;
    for (const Node& n : nodes)
        out.push_back(n.GetName() + ":" + n.GetAttribute("id"));
    return out;
}

constexpr std::string_view kLevels = R"(<?xml version="1.0"?>
<Levels mode="standard" title="caf&#233; &quot;one&quot;">
  <!-- the first level -->
  <Level id="1" file="l01"/>
  <Bonus id="b"/>
  <Level id="2" file="l02">
    <Name>Second <![CDATA[& last]]></Name>
    <Empty></Empty>
    <Nested><Inner/>tail</Nested>
    <Commented><!-- c -->text</Commented>
  </Level>
</Levels>
)";

} // namespace

TEST(Document, LooksUpAttributesAndChildren) {
    auto doc = parse(kLevels);
    ASSERT_TRUE(doc->valid());
    Node root = doc->GetRoot();
    EXPECT_EQ(root.GetName(), "Levels");
    EXPECT_EQ(root.GetAttribute("mode"), "standard");
    // Both references are expanded. The narrow getter gives the text as multibyte UTF-8 and the
    // wide getter gives it as one UTF-16 unit per character.
    EXPECT_EQ(root.GetAttribute("title"), "caf\xC3\xA9 \"one\"");
    EXPECT_EQ(root.GetAttributeW("title"), u"caf\u00e9 \"one\"");
    EXPECT_EQ(root.GetAttribute("missing"), "");
    // Attribute names match case-sensitively, so "Mode" misses "mode".
    EXPECT_EQ(root.GetAttribute("Mode"), "");

    // With a name, only the matching elements are returned, in document order. Without one, every
    // element child is returned, but the comment and whitespace text are left out.
    EXPECT_EQ(names(root.GetChildren("Level")), (std::vector<std::string>{"Level:1", "Level:2"}));
    EXPECT_EQ(names(root.GetChildren()),
              (std::vector<std::string>{"Level:1", "Bonus:b", "Level:2"}));
    EXPECT_TRUE(root.HasChild("Bonus"));
    EXPECT_FALSE(root.HasChild("bonus"));
    // Text and comment nodes are not children by their pseudo-names.
    EXPECT_FALSE(root.HasChild("text"));
    EXPECT_FALSE(root.HasChild("comment"));
    EXPECT_EQ(root.GetChild("Level").GetAttribute("file"), "l01");
    EXPECT_TRUE(root.GetChild("Nothing").is_null());
    // Lookups through a missing child read as empty instead of crashing.
    Node missing = root.GetChild("Nothing");
    // A null node chains safely: its child is null too, and reading any attribute of it gives "".
    EXPECT_EQ(missing.GetChild("Deeper").GetAttribute("x"), "");
    EXPECT_EQ(missing.GetName(), "");
    EXPECT_FALSE(missing.HasChild("x"));
    EXPECT_TRUE(missing.GetChildren().empty());
    // Unlike the other lookups, GetValue on a null node throws instead of returning empty.
    EXPECT_THROW((void)missing.GetValue(), Gluck);
    // GetLine counts from 1 at the declaration, which gives 5 for Bonus in kLevels.
    EXPECT_EQ(root.GetChild("Bonus").GetLine(), 5);
}

TEST(Document, Values) {
    auto doc = parse(kLevels);
    // Index 1 is the second Level, the one with id 2 that holds the text elements.
    Node level = doc->GetRoot().GetChildren("Level")[1];
    // The text "Second " and the CDATA "& last" are joined. The ampersand inside CDATA stays
    // literal.
    EXPECT_EQ(level.GetChild("Name").GetValue(), "Second & last");
    EXPECT_EQ(level.GetChild("Name").GetValueW(), u"Second & last");
    // The "tail" text after the Inner child does not count, so the value is empty rather than an
    // exception.
    EXPECT_EQ(level.GetChild("Nested").GetValue(), "");
    // The comment before the text is skipped, leaving "text".
    EXPECT_EQ(level.GetChild("Commented").GetValue(), "text");

    // The unary + turns each capture-less lambda into a plain function pointer, so both share one
    // type in the initializer list.
    for (auto get : {+[](Node n) { (void)n.GetValue(); }, +[](Node n) { (void)n.GetValueW(); }}) {
        try {
            get(level.GetChild("Empty"));
            ADD_FAILURE() << "no exception";
        } catch (const Gluck& e) {
            // Either name is accepted, so the check holds whichever method reports the wide call.
            EXPECT_TRUE(e.where() == "kesto::xml::parser::Node::GetValue" ||
                        e.where() == "kesto::xml::parser::Node::GetValueW");
            // An element with no content at all throws, and the description names that element.
            EXPECT_EQ(e.description(), "No data in Empty");
        }
    }
    // The loop above has already required the throw; this block only narrows the wide call's
    // where() to GetValueW.
    try {
        (void)level.GetChild("Empty").GetValueW();
    } catch (const Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::xml::parser::Node::GetValueW");
    }
}

TEST(Document, MalformedBufferHasNoRoot) {
    // The cases are an empty buffer, mismatched tags, bare text with no element, and two root
    // elements.
    for (std::string_view xml : {std::string_view(""), std::string_view("<a><b></a>"),
                                 std::string_view("plain"), std::string_view("<a/><b/>")}) {
        SCOPED_TRACE(xml);
        auto doc = parse(xml);
        EXPECT_FALSE(doc->valid());
        EXPECT_TRUE(doc->GetRoot().is_null());
        EXPECT_FALSE(doc->error().empty());
    }
    EXPECT_NE(parse("<a>\n<b>\n</a>")->error().find("line 3"), std::string::npos)
        << parse("<a>\n<b>\n</a>")->error();
}

// The DOCTYPE declares an external entity that points at a temporary file. The test passes whether
// the document is refused or parsed, as long as the file's contents never reach the root's value.
TEST(Document, ExternalEntitiesAreNeverFetched) {
    tarbell::test::TempDir dir;
    auto secret = dir.write("secret.txt", "SECRET");
    std::string xml = "<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + secret.string() +
                      "\">]><r a=\"x\">&e;</r>";
    auto doc = parse(xml);
    if (doc->valid()) {
        std::string value;
        try {
            // GetValue may throw when the entity is left unexpanded; the catch leaves value empty,
            // which also passes.
            value = doc->GetRoot().GetValue();
        } catch (const Gluck&) {
        }
        EXPECT_EQ(value.find("SECRET"), std::string::npos);
    }
}

TEST(Document, LoadNamesTheResource) {
    tarbell::test::TempDir app, data;
    // Points the application and data folders at temporary directories. The default manager
    // installed next then resolves names inside app.
    tarbell::test::PathScope paths(app.path(), data.path());
    resource::install_manager_factory(resource::default_manager);
    app.write("table.xml", "<T><Row id=\"1\"/></T>");
    app.write("broken.xml", "<T>\n<Row>\n</T>");

    // The second argument becomes where() on any error that load throws.
    auto doc = Document::load("table.xml", "Table::load");
    EXPECT_EQ(doc->GetRoot().GetChild("Row").GetAttribute("id"), "1");

    try {
        Document::load("broken.xml", "Table::load");
        ADD_FAILURE() << "no exception";
    } catch (const GluckBadResource& e) {
        EXPECT_EQ(e.where(), "Table::load");
        EXPECT_TRUE(e.description().starts_with("malformed XML: ")) << e.description();
        EXPECT_NE(e.description().find("line 3"), std::string::npos) << e.description();
        EXPECT_EQ(e.resource(), FilesystemString("broken.xml").str());
    }
    try {
        Document::load("none.xml", "Table::load");
        ADD_FAILURE() << "no exception";
    } catch (const GluckBadResource& e) {
        // A missing file gets a fixed description. In both failure cases resource() holds the
        // FilesystemString form of the name that was asked for.
        EXPECT_EQ(e.description(), "resource not found");
        EXPECT_EQ(e.resource(), FilesystemString("none.xml").str());
    }
}
