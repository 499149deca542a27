/*
 * Tests Saver, which writes objects as XML into a string. For each element, the Saver calls the
 * object's OnSaveAttributes hook and then its OnSaveNodes hook; nested SaveNode calls are indented
 * one tab per depth, and an element with no children closes on its own line. SaveDocument adds the
 * declaration first. The tests check number formatting, the choice of quote character, and that
 * the output parses back to the same values.
 */
#include "kesto/xml/convert.h"
#include "kesto/xml/saver.h"
#include "kesto/xml/stream_resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kesto;
using namespace kesto::xml;

namespace {

// An object whose save hooks are given as functions.
struct Writes : Object {
    // An empty std::function is skipped, so a default Writes saves nothing of its own.
    std::function<void(Saver&)> attributes, nodes;
    void OnSaveAttributes(Saver& s) override {
        if (attributes)
            attributes(s);
    }
    void OnSaveNodes(Saver& s) override {
        if (nodes)
            nodes(s);
    }
};

} // namespace

TEST(Saver, EmptyElementIsOneLine) {
    std::string out;
    Saver saver(out);
    Writes bare;
    // The declaration is followed by a blank line, and depth is back to 0 once the document is
    // written.
    EXPECT_TRUE(saver.SaveDocument("VideoSettings", bare));
    EXPECT_EQ(out, "<?xml version=\"1.0\"?>\n\n<VideoSettings/>\n");
    EXPECT_EQ(saver.depth(), 0);
}

TEST(Saver, ChildrenAreIndentedOneTabPerDepth) {
    Writes leaf, middle, root;
    leaf.attributes = [](Saver& s) {
        s.SaveAttribute("i", -3);
        s.SaveAttribute("u", 7u);
        s.SaveAttribute("b", true);
        s.SaveAttribute("f", 0.25f);
        // A small double is written in exponent form as "1e-07".
        s.SaveAttribute("d", 1e-7);
        // A vector is written as its components separated by spaces.
        s.SaveAttribute("v", Vector3f{1, 2.5f, -3});
    };
    middle.attributes = [](Saver& s) { s.SaveAttribute("name", "m"); };
    middle.nodes = [&](Saver& s) {
        s.SaveNode("Leaf", leaf);
        s.SaveNode("Leaf", leaf);
    };
    root.nodes = [&](Saver& s) {
        s.SaveNode("Middle", middle);
        // Empty is written with leaf's hooks, so it carries the same attributes under another
        // name.
        s.SaveNode("Empty", leaf);
    };
    // With no child hook, each Leaf and Empty element closes with "/>" on one line.
    leaf.nodes = nullptr;
    std::string out;
    Saver saver(out);
    // SaveNode writes no declaration, so the output starts at the element.
    ASSERT_TRUE(saver.SaveNode("Root", root));
    const char* leaf_line = "<Leaf i=\"-3\" u=\"7\" b=\"true\" f=\"0.25\" d=\"1e-07\" v=\"1 2.5 -3\"/>\n";
    EXPECT_EQ(out, std::string("<Root>\n") + "\t<Middle name=\"m\">\n" + "\t\t" + leaf_line +
                       "\t\t" + leaf_line + "\t</Middle>\n" +
                       "\t<Empty i=\"-3\" u=\"7\" b=\"true\" f=\"0.25\" d=\"1e-07\" v=\"1 2.5 -3\"/>\n" +
                       "</Root>\n");
}

TEST(Saver, QuotingRule) {
    struct Case {
        const char* value;
        const char* written;
    } cases[] = {
        {"plain <&> text", " a=\"plain <&> text\""},
        {"say \"hi\"", " a='say \"hi\"'"},
        {"it's", " a=\"it's\""},
        {"it's \"x\"", " a=\"it's &quot;x&quot;\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Writes w;
        w.attributes = [&](Saver& s) { s.SaveAttribute("a", c.value); };
        std::string out;
        Saver(out).SaveNode("E", w);
        EXPECT_EQ(out, std::string("<E") + c.written + "/>\n");
    }
    Writes w;
    // The wide overload writes the name and value as UTF-8. The value holds a " and so is wrapped
    // in single quotes.
    w.attributes = [](Saver& s) { s.SaveAttribute(u"n\u00e9", u"say \"\u00e9\""); };
    std::string out;
    Saver(out).SaveNode("E", w);
    EXPECT_EQ(out, "<E n\xC3\xA9='say \"\xC3\xA9\"'/>\n");
}

TEST(Saver, OutputReadsBack) {
    // What the writer produces, the strict reader takes back value for value.
    struct Settings : ObjectANSI {
        // The title holds both quote characters, so the round trip goes through &quot;.
        std::string title = "a \"b\" 'c'";
        Vector3f v{0.5f, -1, 2};
        std::string got_title;
        Vector3f got_v;
        void OnSaveAttributes(Saver& s) override {
            s.SaveAttribute("title", title);
            s.SaveAttribute("v", v);
        }
        bool OnAttribute(Provider&, std::string_view name, std::string_view value) override {
            if (name == "title")
                return convert(value, got_title);
            if (name == "v")
                return convert(value, got_v);
            return false;
        }
    } settings;
    std::string out;
    Saver(out).SaveDocument("Settings", settings);
    tarbell::test::LogCapture log;
    // The same object is saved and then read back, filling its got_ fields.
    ASSERT_TRUE(parse_memory(out, "Settings", settings));
    EXPECT_EQ(settings.got_title, settings.title);
    EXPECT_EQ(settings.got_v, settings.v);
}
