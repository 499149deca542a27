#include "kesto/gluck.h"
#include "kesto/resource/resource.h"
#include "kesto/text.h"
#include "kesto/xml/stream_resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <set>
#include <thread>

using namespace kesto;
using namespace kesto::xml;

namespace {

// Accepts the names of a small vocabulary and writes what it saw into a
// shared trace: "a=v" for an attribute, "<n" for a child, ">" for its end.
class Recorder : public ObjectANSI {
public:
    struct Shared {
        std::set<std::string, std::less<>> attributes{"id", "value", "name"};
        std::set<std::string, std::less<>> elements{"Root", "Item", "Group"};
        std::deque<Recorder> children;
        std::string trace;
    };

    explicit Recorder(Shared& shared) : shared_(shared) {}

    bool OnAttribute(Provider&, std::string_view name, std::string_view value) override {
        if (!shared_.attributes.contains(name))
            return false;
        shared_.trace += std::string(name) + "=" + std::string(value) + " ";
        return true;
    }
    bool OnNode(Provider& provider, std::string_view name) override {
        if (!shared_.elements.contains(name))
            return false;
        shared_.trace += "<" + std::string(name) + " ";
        return provider.ParseObject(shared_.children.emplace_back(shared_));
    }
    bool OnEndNode(Provider&) override {
        shared_.trace += "> ";
        return true;
    }

private:
    Shared& shared_;
};

struct Parsed {
    bool ok;
    std::string trace;
};

Parsed parse(std::string_view xml, std::string_view root = "Root") {
    Recorder::Shared shared;
    Recorder top(shared);
    bool ok = parse_memory(xml, root, top, "test.xml");
    return {ok, shared.trace};
}

// Keeps the wide facet's view of the values.
class WideOnly : public ObjectUnicode {
public:
    std::u16string seen;
    bool OnAttribute(Provider&, std::u16string_view name, std::u16string_view value) override {
        seen += name;
        seen += u"=";
        seen += value;
        return true;
    }
};

// Both facets: the wide one refuses "narrow", which the narrow one takes.
class BothFacets : public ObjectANSI, public ObjectUnicode {
public:
    std::string log;
    using ObjectANSI::OnNode;
    using ObjectUnicode::OnNode;
    bool OnAttribute(Provider&, std::u16string_view name, std::u16string_view) override {
        log += "W:" + to_narrow(name) + " ";
        return name != u"narrow";
    }
    bool OnAttribute(Provider&, std::string_view name, std::string_view) override {
        log += "N:" + std::string(name) + " ";
        return true;
    }
};

class ReaderTest : public ::testing::Test {
protected:
    tarbell::test::LogCapture log;
};

} // namespace

TEST_F(ReaderTest, AttributesInOrderThenChildrenThenEnd) {
    auto r = parse("<?xml version=\"1.0\"?>\n"
                   "<!-- leading comment -->\n"
                   "<Root id=\"1\" name=\"a &amp; b\">\n"
                   "  <Item value='x'/>  <!-- between -->\n"
                   "  <?pi ignored?>\n"
                   "  <Group><Item id=\"2\"></Item>some text</Group>\n"
                   "</Root>\n");
    EXPECT_TRUE(r.ok);
    // The Root wrapper has no OnEndNode of its own to trace; the document's
    // end returns at once without one.
    EXPECT_EQ(r.trace, "id=1 name=a & b <Item value=x > <Group <Item id=2 > > > ");
    EXPECT_EQ(log.text(), "");
}

// Attributes reach the object with the names and values the text reader
// gives, however they are written: namespace declarations first, prefixed
// names joined, references and entities expanded, empty values empty.
TEST_F(ReaderTest, AttributeNamesAndValuesInEveryForm) {
    struct Case {
        const char* xml;
        const char* trace;
    } cases[] = {
        {"<Root id='1' value='' name='x'/>", "id=1 value= name=x > "},
        {"<Root name='&#65;&amp;&lt;&#x42;&quot;'/>", "name=A&<B\" > "},
        {"<Root xmlns:p='urn:p' p:id='3' id='4'/>", "xmlns:p=urn:p p:id=3 id=4 > "},
        {"<Root xmlns='urn:d' id='5'/>", "xmlns=urn:d id=5 > "},
        {"<!DOCTYPE Root [<!ENTITY e 'ee'>]><Root id='1' name='a&e;b' value='&e;'/>",
         "id=1 name=aeeb value=ee > "},
        {"<Root><Item id='1'/><Item xmlns:q='urn:q' q:value='2' id='3'/><Item value='4'/></Root>",
         "<Item id=1 > <Item xmlns:q=urn:q q:value=2 id=3 > <Item value=4 > > "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Recorder::Shared shared;
        shared.attributes.insert({"xmlns", "xmlns:p", "xmlns:q", "p:id", "q:value"});
        Recorder top(shared);
        EXPECT_TRUE(parse_memory(c.xml, "Root", top, "test.xml"));
        EXPECT_EQ(shared.trace, c.trace);
    }
}

TEST_F(ReaderTest, EmptyElementTagAndStartEndPairReadAlike) {
    auto a = parse("<Root><Item id=\"7\"/></Root>");
    auto b = parse("<Root><Item id=\"7\"></Item></Root>");
    EXPECT_TRUE(a.ok);
    EXPECT_TRUE(b.ok);
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_EQ(a.trace, "<Item id=7 > > ");
    EXPECT_EQ(parse("<Root/>").trace, "> ");
}

// The rejected name comes first, each on a line of its own; every element
// that held it then refuses in turn, so the lines after it trace the way back
// to the root.
TEST_F(ReaderTest, RejectionsFailTheLoadAndLogTheNameOnItsOwnLine) {
    struct Case {
        const char* xml;
        const char* logged;
    } cases[] = {
        {"<Root><Item colour=\"red\"/></Root>", "colour\nItem\nRoot\n"},
        {"<Root id=\"1\" bogus=\"2\"/>", "bogus\nRoot\n"},
        {"<Root><Group><Unknown/></Group></Root>", "Unknown\nGroup\nRoot\n"},
        // The wrong root name is refused by the wrapper.
        {"<Other/>", "Other\n"},
        {"<root/>", "root\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        log.clear();
        EXPECT_FALSE(parse(c.xml).ok);
        EXPECT_EQ(log.text(), c.logged);
    }
}

TEST_F(ReaderTest, ARefusedChildStopsReadingAtOnce) {
    auto r = parse("<Root><Item id=\"1\"/><Bad/><Item id=\"2\"/></Root>");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.trace, "<Item id=1 > ");
}

TEST_F(ReaderTest, MalformedDocumentsThrowWithLibxmlMessage) {
    // Recovery mode still refuses these; a truncated file in particular must
    // not pass for a complete one.
    for (const char* xml : {"", "not xml at all", "<Root><Item></Root", "<Root attr=></Root>",
                            "<Root><Item/>", "<Root>&undefined;</Root>", "<Root a='1' a='2'/>",
                            "<Root><Item>\xff</Item></Root>"}) {
        SCOPED_TRACE(xml);
        try {
            parse(xml);
            ADD_FAILURE() << "no exception";
        } catch (const Gluck& e) {
            EXPECT_EQ(e.where(), "kesto::xml::StreamResourceImpl::ParseObject");
            EXPECT_TRUE(e.description().starts_with("Libxml2 refused to parse document: "))
                << e.description();
            EXPECT_NE(e.description().find("(test.xml, line "), std::string::npos)
                << e.description();
        }
    }
    try {
        parse("<Root>\n<Item>\n</Root>\n");
        ADD_FAILURE() << "no exception";
    } catch (const Gluck& e) {
        EXPECT_NE(e.description().find("Opening and ending tag mismatch: Item line 2 and Root"),
                  std::string::npos)
            << e.description();
        EXPECT_NE(e.description().find("line 3)"), std::string::npos) << e.description();
    }
}

TEST_F(ReaderTest, WideFacetSeesDecodedTextAndNarrowFacetIsTheFallback) {
    WideOnly wide;
    ASSERT_TRUE(parse_memory("<R k=\"\xC3\xA9t\xC3\xA9\"/>", "R", wide));
    EXPECT_EQ(wide.seen, u"k=\u00e9t\u00e9");

    BothFacets both;
    ASSERT_TRUE(parse_memory("<R wide=\"1\" narrow=\"2\"/>", "R", both));
    EXPECT_EQ(both.log, "W:wide W:narrow N:narrow ");
}

TEST_F(ReaderTest, RootWithBothFacetsParsesItsElementOnce) {
    // The wrapped object is a wide-only reader that refuses the attribute;
    // the Root's narrow fallback must not read the element again.
    struct Refuser : ObjectUnicode {
        int calls = 0;
        bool OnAttribute(Provider&, std::u16string_view, std::u16string_view) override {
            ++calls;
            return false;
        }
    } refuser;
    EXPECT_FALSE(parse_memory("<R a=\"1\"><x/></R>", "R", refuser));
    EXPECT_EQ(refuser.calls, 1);
    EXPECT_EQ(log.text(), "a\nR\n");
}

TEST_F(ReaderTest, StreamResourceWithoutStreamFails) {
    StreamResource none(nullptr);
    Recorder::Shared shared;
    Recorder top(shared);
    EXPECT_FALSE(none.ParseObject(top));
}

TEST_F(ReaderTest, StreamResourceReadsAMemoryResourceInSmallPieces) {
    // Long enough to need several pulls from the stream.
    std::string xml = "<Root>";
    for (int i = 0; i < 2000; ++i)
        xml += "<Item id=\"" + std::to_string(i) + "\"/>";
    xml += "</Root>";
    StreamResource reader(std::make_unique<resource::MemoryResource>(
        std::vector<std::uint8_t>(xml.begin(), xml.end()), "big.xml"));
    Recorder::Shared shared;
    Recorder top(shared);
    Root root(top, "Root");
    ASSERT_TRUE(reader.ParseObject(root));
    EXPECT_EQ(shared.children.size(), 2000u);
    EXPECT_NE(shared.trace.find("id=1999 "), std::string::npos);
}

TEST_F(ReaderTest, LoadObjectNamesTheResource) {
    tarbell::test::TempDir app, data;
    tarbell::test::PathScope paths(app.path(), data.path());
    resource::install_manager_factory(resource::default_manager);
    app.write("good.xml", "<Root id=\"5\"/>");
    app.write("bad.xml", "<Root colour=\"5\"/>");

    Recorder::Shared shared;
    Recorder top(shared);
    load_object("good.xml", "Root", top, "Test::load", "Failed to load test");
    EXPECT_EQ(shared.trace, "id=5 > ");

    for (const char* name : {"bad.xml", "missing.xml"}) {
        SCOPED_TRACE(name);
        try {
            Recorder again(shared);
            load_object(name, "Root", again, "Test::load", "Failed to load test");
            ADD_FAILURE() << "no exception";
        } catch (const GluckBadResource& e) {
            EXPECT_EQ(e.where(), "Test::load");
            EXPECT_EQ(e.description(), "Failed to load test");
            EXPECT_EQ(e.resource(), FilesystemString(name).str());
        }
    }
}

TEST_F(ReaderTest, ParsesOnSeveralThreadsAtOnce) {
    // The background loader parses while the main thread does; each keeps
    // its own error state.
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                if (t % 2 == 0) {
                    if (parse("<Root id=\"1\"><Item/></Root>").ok)
                        ++good;
                } else {
                    try {
                        parse("<Root><Item></Root");
                    } catch (const Gluck&) {
                    }
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(good.load(), 100);
}
