// Reading a generated scene-like document of about 1 MB: the strict
// streaming reader filling definition structs through name tables, beside a
// bare libxml2 text-reader pass over the same bytes that touches every
// element and attribute and nothing more.

#include "kesto/xml/fields.h"
#include "kesto/xml/stream_resource.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace kesto;
using namespace kesto::xml;

// Holds one Sprite element's attributes; scale starts at 1,1,1 and visible at true, though the
// generated document sets every one of these attributes on each Sprite.
struct SpriteDef {
    std::string name;
    Vector3f position, rotation, scale{1, 1, 1};
    Recti rect;
    bool visible = true;
};

// Holds one Group element; its sprites vector is filled from the Sprite children through
// group_fields.
struct GroupDef {
    std::string name;
    Vector3f position;
    std::vector<SpriteDef> sprites;
};

struct SceneDef {
    std::string name;
    int version = 0;
    std::vector<GroupDef> groups;
};

// Built once, on the first call (function-local static), and maps attribute names to SpriteDef
// members.
const Fields<SpriteDef>& sprite_fields() {
    static const Fields<SpriteDef> table = Fields<SpriteDef>()
                                               .attribute("name", &SpriteDef::name)
                                               .attribute("position", &SpriteDef::position)
                                               .attribute("rotation", &SpriteDef::rotation)
                                               .attribute("scale", &SpriteDef::scale)
                                               .attribute("rect", &SpriteDef::rect)
                                               .attribute("visible", &SpriteDef::visible);
    return table;
}

// Calls sprite_fields while being built, so the nested Sprite table already exists when this table
// refers to it for the Sprite children.
const Fields<GroupDef>& group_fields() {
    static const Fields<GroupDef> table = Fields<GroupDef>()
                                              .attribute("name", &GroupDef::name)
                                              .attribute("position", &GroupDef::position)
                                              .children("Sprite", &GroupDef::sprites,
                                                        sprite_fields());
    return table;
}

// Sits at the top of the chain: scene, then Group through group_fields, then Sprite through
// sprite_fields.
const Fields<SceneDef>& scene_fields() {
    static const Fields<SceneDef> table = Fields<SceneDef>()
                                              .attribute("name", &SceneDef::name)
                                              .attribute("version", &SceneDef::version)
                                              .children("Group", &SceneDef::groups,
                                                        group_fields());
    return table;
}

// Built once and shared by every benchmark, so each one reads the same bytes.
const std::string& document() {
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\"?>\n<Scene name=\"bench\" version=\"3\">\n";
        // The size is checked only before each group, so the text ends a little past 1 MiB
        // (1,048,576 bytes): up to one group of 20 sprites more, plus the closing tag.
        for (int g = 0; s.size() < (1u << 20); ++g) {
            s += "\t<Group name=\"group" + std::to_string(g) + "\" position=\"" +
                 std::to_string(g) + ".5 -2.25 0\">\n";
            for (int i = 0; i < 20; ++i)
                s += "\t\t<Sprite name=\"sprite" + std::to_string(i) + "\" position=\"" +
                     std::to_string(i * 13 % 960) + ".125, " + std::to_string(i * 7 % 640) +
                     ".5, 0\" rotation=\"0 0 1.5707963\" scale=\"1 1 1\" rect=\"" +
                     std::to_string(i * 32) + " 0 32 32\" visible=\"" +
                     (i % 3 ? "true" : "False") + "\"/>\n";
            s += "\t</Group>\n";
        }
        s += "</Scene>\n";
        return s;
    }();
    return text;
}

void StrictReader(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        // A fresh SceneDef each round keeps groups from piling up across iterations.
        SceneDef scene;
        TableObject<SceneDef> reader(scene, scene_fields());
        if (!parse_memory(text, "Scene", reader))
            state.SkipWithError("rejected");
        benchmark::DoNotOptimize(scene.groups.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

// Serves as the read callback for xmlReaderForIO. It copies at most length bytes from the current
// offset and advances it. With 4000 asked and 1000 left, it returns 1000, and the next call
// returns 0, which ends the input.
struct Pull {
    const std::string* text;
    std::size_t at = 0;
    static int read(void* context, char* buffer, int length) {
        auto* self = static_cast<Pull*>(context);
        std::size_t n = std::min(std::size_t(length), self->text->size() - self->at);
        std::memcpy(buffer, self->text->data() + self->at, n);
        self->at += n;
        return int(n);
    }
};

// The bare pass; through_callback pulls the bytes the way the strict reader
// does, which tells libxml2's own input cost apart from ours.
void BareTextReader(benchmark::State& state) {
    const std::string& text = document();
    // Arg(0) selects the in-memory reader and Arg(1) the callback reader.
    bool through_callback = state.range(0) != 0;
    for (auto _ : state) {
        Pull pull{&text};
        // XML_PARSE_RECOVER keeps the bare pass reading past errors instead of stopping.
        xmlTextReaderPtr reader =
            through_callback
                ? xmlReaderForIO(&Pull::read, nullptr, &pull, nullptr, nullptr, XML_PARSE_RECOVER)
                : xmlReaderForMemory(text.data(), int(text.size()), nullptr, nullptr,
                                     XML_PARSE_RECOVER);
        std::size_t touched = 0;
        while (xmlTextReaderRead(reader) == 1) {
            // Node type 1 is an element start. End tags, text and whitespace are passed over.
            if (xmlTextReaderNodeType(reader) != 1)
                continue;
            // Adding the first byte of each name and value forces the reader to produce those
            // strings. DoNotOptimize then keeps the sum alive.
            touched += std::size_t(xmlTextReaderConstName(reader)[0]);
            if (xmlTextReaderMoveToFirstAttribute(reader) == 1) {
                do {
                    touched += std::size_t(xmlTextReaderConstName(reader)[0]);
                    touched += std::size_t(xmlTextReaderConstValue(reader)[0]);
                } while (xmlTextReaderMoveToNextAttribute(reader) == 1);
                // Returns the cursor from the last attribute to its element before the next
                // xmlTextReaderRead.
                xmlTextReaderMoveToElement(reader);
            }
        }
        xmlFreeTextReader(reader);
        benchmark::DoNotOptimize(touched);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

// Both input paths are registered, but the ratio in main compares only against BareTextReader/0,
// the in-memory reader.
BENCHMARK(BareTextReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StrictReader)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Reports the strict reader's time as a ratio to the bare in-memory pass.
    return bench::run_with_ratios(
        argc, argv, {{"strict reader / bare text reader", "StrictReader", "BareTextReader/0"}});
}
