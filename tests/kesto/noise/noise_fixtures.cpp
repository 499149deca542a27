/*
 * Builds WAV files byte by byte in the little-endian RIFF layout, and reads whole files from disk
 * for the sound tests. The small writers append little-endian integers and four-character tags.
 * chunk wraps a body with its tag and size. wav_bytes uses them to lay out, in order, the
 * RIFF/WAVE header, a 16-byte PCM "fmt " chunk, an optional caller-made chunk and the "data"
 * chunk.
 */
#include "noise_fixtures.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace kesto::noise::test {
namespace {
// Low byte first: 0x11223344 is written as 44 33 22 11.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8));
}
// Exactly four characters are copied and no terminator, so the tag must be at least four
// characters long.
void tag(std::vector<std::uint8_t>& b, const char* t) {
    b.insert(b.end(), t, t + 4);
}
} // namespace

std::vector<std::uint8_t> chunk(const char* id, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> b;
    tag(b, id);
    // The size is the body length only, and no pad byte is added after an odd-sized body; the
    // chunk-walk test depends on this.
    put32(b, std::uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

std::vector<std::uint8_t> wav_bytes(const WavSpec& spec, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> data;
    for (std::int16_t s : samples) {
        // For 8-bit output only the low byte of each sample is kept, so a caller passes values
        // such as 0x80 directly.
        if (spec.bits == 8)
            data.push_back(std::uint8_t(s));
        else
            put16(data, std::uint16_t(s));
    }
    // An explicit block_align lets a test write a header whose alignment does not match the
    // channel count. The byte rate is derived from the same value.
    const int align = spec.block_align ? spec.block_align : spec.channels * spec.bits / 8;
    std::vector<std::uint8_t> b;
    tag(b, "RIFF");
    // The RIFF size field is written as zero.
    put32(b, 0); // not checked
    tag(b, "WAVE");
    tag(b, "fmt ");
    put32(b, 16);
    // Format tag 1 is integer PCM.
    put16(b, 1);
    put16(b, std::uint16_t(spec.channels));
    put32(b, std::uint32_t(spec.rate));
    put32(b, std::uint32_t(spec.rate * align));
    put16(b, std::uint16_t(align));
    put16(b, std::uint16_t(spec.bits));
    b.insert(b.end(), spec.extra_chunk.begin(), spec.extra_chunk.end());
    const auto d = chunk("data", data);
    b.insert(b.end(), d.begin(), d.end());
    return b;
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace kesto::noise::test
