// Damaged face files through the face loader and everything that reads a
// face afterwards: sizes, glyph measuring with kerning, the outline stroker,
// rasterising, painting and the atlas layouter. A face TrueText refuses must
// raise TrueText::Error, never crash or run wild.
//
// An input that starts with a TrueType or OpenType tag is a face file. Any
// other input is a damage recipe for DejaVu Sans (the face the game ships):
// 4 bytes of truncation (big-endian; 0 keeps the whole file), then 5-byte
// edits (a big-endian offset modulo the file's size, and the byte to put
// there). Seeds: corpus_face/, written by make_seeds.py.

#include "truetext/atlas.h"
#include "truetext/font.h"
#include "truetext/text.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::uint32_t read_u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool is_face(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return false;
    const std::uint32_t tag = read_u32(data);
    return tag == 0x00010000u || tag == 0x4F54544Fu /* OTTO */ || tag == 0x74727565u /* true */ ||
           tag == 0x74746366u /* ttcf */;
}

const std::vector<std::uint8_t>& dejavu() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream in(TARBELL_FUZZ_FACE, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>());
    }();
    return bytes;
}

std::vector<std::uint8_t> damaged(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> face = dejavu();
    if (face.empty())
        return face;
    if (size >= 4) {
        const std::uint32_t keep = read_u32(data) % (face.size() + 1);
        if (keep != 0)
            face.resize(keep);
    }
    for (std::size_t i = 4; i + 5 <= size && !face.empty(); i += 5)
        face[read_u32(data + i) % face.size()] = data[i + 4];
    return face;
}

// A bitmap only when its size is one a texture could have.
bool paintable(int width, int height) {
    return width > 0 && height > 0 && width <= 4096 && height <= 4096;
}

void exercise(std::vector<std::uint8_t> bytes) {
    TrueText::MemoryStream stream(std::move(bytes));
    auto face = std::make_shared<TrueText::FaceImpl>(stream);
    auto font = std::make_shared<TrueText::FontImpl>(face);
    font->SetSize(18);
    font->SetColour({255, 250, 240, 20});
    const std::u16string text = u"Tarbell: AV To 0123 +-x%/ \u00E9\u65E5\u3001\nline two";
    for (int effect = 0; effect < 3; ++effect) {
        font->SetOutline({effect == 1, 2, {255, 20, 20, 80}});
        font->SetShadow({effect == 2, 2, 3, {200, 0, 0, 0}});
        TrueText::Text laid(font, effect);
        laid.SetText(text);
        laid.SetMaxWidth(effect == 0 ? -1 : 120);
        if (effect == 2)
            laid.SetRules(TrueText::Rules::Japanese());
        const TrueText::Metrics& m = laid.GetMetrics();
        if (!paintable(m.width, m.height))
            continue;
        std::vector<std::uint8_t> pixels(std::size_t(m.width) * std::size_t(m.height) * 4);
        laid.Draw({pixels.data(), effect == 1 ? 1 : 0, m.width * 4, m.width, m.height}, 0, 0);
    }
    TrueText::AtlasLayouter atlas(font);
    atlas.SetText(u"0123456789+-x%/:., ");
    if (font->MaxAdvance() > 1024)
        return;
    const auto [w, h] = TrueText::FitAtlas(atlas, *font);
    if (!paintable(w, h))
        return;
    std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4);
    atlas.Draw({pixels.data(), 0, w * 4, w, h});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> face =
        is_face(data, size) ? std::vector<std::uint8_t>(data, data + size) : damaged(data, size);
    try {
        exercise(std::move(face));
    } catch (const TrueText::Error&) {
        // Refused: what a broken face must do.
    }
    return 0;
}
