// Reading "Extended Module" files into the plain structs of xm.h.

#include "kesto/noise/xm.h"

#include <algorithm>
#include <cstring>

namespace kesto::noise::xm {
namespace {

// Bounds-checked little-endian reads; a read past the end fails the load.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : b_(bytes) {}
    // The range test compares n with the bytes left after at, so at + n is never computed and
    // cannot wrap; for example, with 100 bytes, has(90, 20) is false because 20 exceeds the 10
    // bytes left.
    bool has(std::size_t at, std::size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
    // The readers do no bounds checks of their own; every read relies on an earlier has() call
    // that covers its range.
    std::uint8_t u8(std::size_t at) const { return b_[at]; }
    // Little-endian: the bytes 0x34, 0x12 give 0x1234.
    std::uint16_t u16(std::size_t at) const { return std::uint16_t(b_[at] | b_[at + 1] << 8); }
    std::uint32_t u32(std::size_t at) const {
        return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16;
    }
    // A fixed-width name, cut at the first zero byte and stripped of blanks.
    std::string name(std::size_t at, std::size_t width) const {
        // Copies exactly width bytes, then resizes to strlen, which stops at the first zero byte
        // or at the string's own terminator after width characters.
        std::string s(reinterpret_cast<const char*>(b_.data() + at), width);
        s.resize(std::strlen(s.c_str()));
        const auto first = s.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            return {};
        // Keeps the span from the first to the last non-blank character; for "  ab ", first is 2
        // and the last is 3, so the result is "ab".
        return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
    }
    std::size_t size() const { return b_.size(); }
    const std::uint8_t* data(std::size_t at) const { return b_.data() + at; }

private:
    std::span<const std::uint8_t> b_;
};

// Thrown anywhere inside load_module and caught only in load, which turns the offset and text into
// the message.
struct Failure {
    std::size_t at;
    std::string text;
};

// Reads all 12 points of 4 bytes each (a tick word, then a value word capped at 64) whatever count
// says, and caps count at 12. Each flag bit (1 on, 2 sustain, 4 loop) survives only if its indexes
// lie inside count. The player then indexes points with no further checks.
void read_envelope(const Reader& r, std::size_t at, int count, std::size_t flags_at,
                   std::size_t indexes_at, Envelope& e) {
    e.count = std::min(count, 12);
    for (int i = 0; i < 12; ++i)
        e.points[std::size_t(i)] = {r.u16(at + std::size_t(i) * 4),
                                    std::min<int>(r.u16(at + std::size_t(i) * 4 + 2), 64)};
    e.sustain = r.u8(indexes_at);
    e.loop_start = r.u8(indexes_at + 1);
    e.loop_end = r.u8(indexes_at + 2);
    const int flags = r.u8(flags_at);
    e.on = (flags & 1) && e.count > 0;
    // For example, with 4 points a sustain index of 5 turns sustain off even when flag bit 2 is
    // set.
    e.sustain_on = (flags & 2) && e.sustain < e.count;
    e.loop_on =
        (flags & 4) && e.loop_start < e.count && e.loop_end < e.count && e.loop_start <= e.loop_end;
}

// Each stored value is the difference from the previous one, and the running sum wraps at the
// sample width. out gets one extra entry beyond count for the caller to fill. The caller must have
// checked that the count values lie in range.
void decode_delta(const Reader& r, std::size_t at, bool sixteen, std::uint32_t count,
                  std::vector<std::int16_t>& out) {
    out.resize(count + 1);
    if (sixteen) {
        std::int16_t v = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            out[i] = v = std::int16_t(std::uint16_t(v) + r.u16(at + 2 * std::size_t(i)));
    } else {
        std::int8_t v = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            v = std::int8_t(std::uint8_t(v) + r.u8(at + i));
            // 8-bit values are scaled by 256 into 16-bit range; the bytes 0x05, 0xFE decode to 5
            // and then 3, stored as 1280 and 768.
            out[i] = std::int16_t(v * 256);
        }
    }
}

// Parses the header, then every pattern, then every instrument with its sample headers and data.
// The offset at moves forward through the file in that order, and any failed check throws Failure.
void load_module(const Reader& r, Module& m, const SampleReplacer& replace) {
    // The 17-byte signature; 80 bytes covers every header field read below, up to the tempo word
    // at 78.
    if (!r.has(0, 80) || std::memcmp(r.data(0), "Extended Module: ", 17) != 0)
        throw Failure{0, "no \"Extended Module: \" header"};
    m.name = r.name(17, 20);
    // The header size is counted from offset 60, where this field sits, so the pattern data starts
    // at 60 + header_size.
    const std::uint32_t header_size = r.u32(60);
    m.song_length = r.u16(64);
    m.restart_position = r.u16(66);
    m.channels = r.u16(68);
    const int pattern_count = r.u16(70);
    const int instrument_count = r.u16(72);
    // Bit 0 of the flags word selects linear periods; when it is clear, Amiga periods are used.
    m.linear_frequencies = r.u16(74) & 1;
    m.speed = r.u16(76);
    m.tempo = r.u16(78);
    if (m.channels < 1 || m.channels > 64)
        throw Failure{68, "channel count " + std::to_string(m.channels) + " outside 1..64"};
    if (m.song_length < 1 || m.song_length > 256)
        throw Failure{64, "song length " + std::to_string(m.song_length) + " outside 1..256"};
    if (pattern_count > 256)
        throw Failure{70, "pattern count " + std::to_string(pattern_count) + " above 256"};
    if (instrument_count > 128)
        throw Failure{72, "instrument count " + std::to_string(instrument_count) + " above 128"};
    // The size must cover the 20 bytes of fields from 60 to 79 plus one order byte per song
    // position; a song length of 10 needs at least 30. The has() call also covers the order bytes
    // copied below.
    if (header_size < 20 + std::size_t(m.song_length) || !r.has(60, header_size))
        throw Failure{60, "header size " + std::to_string(header_size) + " does not fit"};
    // Out-of-range speed and tempo fall back to 6 ticks per row and tempo 125 instead of failing
    // the load.
    if (m.speed == 0 || m.speed >= 32)
        m.speed = 6;
    if (m.tempo < 32 || m.tempo > 255)
        m.tempo = 125;
    m.order.assign(r.data(80), r.data(80) + m.song_length);
    // An order entry naming a pattern that does not exist plays an empty one.
    m.patterns.resize(std::size_t(pattern_count) + 1);
    // The extra pattern sits at index pattern_count and has 64 rows of default cells.
    m.patterns.back().rows = 64;
    m.patterns.back().cells.resize(64 * std::size_t(m.channels));
    // Every larger entry is clamped onto that extra pattern; with 3 patterns, an entry of 7
    // becomes 3.
    for (auto& o : m.order)
        o = std::min<int>(o, pattern_count);
    // An invalid restart position falls back to 0, so the player can always jump to it when the
    // song wraps.
    if (m.restart_position >= m.song_length)
        m.restart_position = 0;

    std::size_t at = 60 + header_size;
    // Each pattern has a header whose length comes from its first word (at least 9 bytes: the row
    // count at +5 and the packed size at +7; the byte at +4 is not read), followed by the packed
    // cells.
    for (int p = 0; p < pattern_count; ++p) {
        if (!r.has(at, 9))
            throw Failure{at, "pattern " + std::to_string(p) + " is cut short"};
        const std::uint32_t length = r.u32(at);
        const int rows = r.u16(at + 5);
        const std::uint16_t packed = r.u16(at + 7);
        if (rows < 1 || rows > 256)
            throw Failure{at + 5, "pattern " + std::to_string(p) + " has " + std::to_string(rows) +
                                      " rows"};
        // A length under 9 would not cover the fields just read; has() covers both the header and
        // the packed bytes.
        if (length < 9 || !r.has(at, std::size_t(length) + packed))
            throw Failure{at, "pattern " + std::to_string(p) + " is cut short"};
        Pattern& pattern = m.patterns[std::size_t(p)];
        pattern.rows = rows;
        // The cells are laid out row by row: row r, channel ch is at r × channels + ch.
        pattern.cells.assign(std::size_t(rows) * std::size_t(m.channels), {});
        std::size_t d = at + length;
        const std::size_t end = d + packed;
        // A packed size of 0 leaves every cell at its default. Decoding stops once all cells are
        // filled, even if packed bytes remain, and the next pattern is still found at end.
        for (std::size_t c = 0; packed && c < pattern.cells.size(); ++c) {
            Cell& cell = pattern.cells[c];
            // Throws as soon as a cell needs a byte past this pattern's packed data.
            auto next = [&]() -> std::uint8_t {
                if (d >= end)
                    throw Failure{d, "pattern " + std::to_string(p) + " data is cut short"};
                return r.u8(d++);
            };
            std::uint8_t flags = next();
            // With the high bit clear, the byte is the note itself and all four other fields
            // follow. 0x1e sets the bits 2, 4, 8 and 16 tested below.
            if (!(flags & 0x80)) {
                cell.note = flags;
                flags = 0x1e;
            } else if (flags & 1) {
                cell.note = next();
            }
            if (flags & 2)
                cell.instrument = next();
            if (flags & 4)
                cell.volume = next();
            if (flags & 8)
                cell.effect = next();
            if (flags & 16)
                cell.parameter = next();
            // 97 is kept because the player treats it as key off; larger notes become "no note".
            if (cell.note > 97)
                cell.note = 0;
        }
        // The next pattern starts after this pattern's declared packed size, however many bytes
        // were consumed.
        at = end;
    }

    m.instruments.resize(std::size_t(instrument_count));
    for (int i = 0; i < instrument_count; ++i) {
        Instrument& ins = m.instruments[std::size_t(i)];
        // 29 bytes cover the size word, the 22-byte name at +4, and the sample count at +27; the
        // byte at +26 is not read.
        if (!r.has(at, 29))
            throw Failure{at, "instrument " + std::to_string(i + 1) + " is cut short"};
        const std::uint32_t size = r.u32(at);
        ins.name = r.name(at + 4, 22);
        const int sample_count = r.u16(at + 27);
        if (sample_count > 16)
            throw Failure{at + 27, "instrument " + std::to_string(i + 1) + " has " +
                                       std::to_string(sample_count) + " samples"};
        // The header size must cover the 29 bytes just read. With samples, fields up to the
        // fadeout word at +239 are read, so at least 243 bytes are required.
        if (size < 29 || !r.has(at, size) || (sample_count > 0 && size < 243))
            throw Failure{at, "instrument " + std::to_string(i + 1) + " header size " +
                                  std::to_string(size) + " does not fit"};
        // With no samples, no sample headers or data follow, and the rest of the instrument fields
        // stay at their defaults.
        if (sample_count == 0) {
            at += size;
            continue;
        }
        // The sample header size is the stride between sample headers; below it must be at least
        // 40, since fields up to the name ending at +39 are read.
        const std::uint32_t sample_header = r.u32(at + 29);
        // Each keymap entry is clamped to the last sample so the player can index samples with it
        // directly; with 3 samples, an entry of 9 becomes 2.
        for (int n = 0; n < 96; ++n)
            ins.sample_for_note[std::size_t(n)] = std::min<std::uint8_t>(
                r.u8(at + 33 + std::size_t(n)), std::uint8_t(sample_count - 1));
        // Volume envelope: points at +129, count at +225, sustain and loop indexes at +227..229,
        // flags at +233. The panning envelope uses +177, +226, +230..232 and +234.
        read_envelope(r, at + 129, r.u8(at + 225), at + 233, at + 227, ins.volume_envelope);
        read_envelope(r, at + 177, r.u8(at + 226), at + 234, at + 230, ins.panning_envelope);
        ins.vibrato_type = r.u8(at + 235);
        ins.vibrato_sweep = r.u8(at + 236);
        ins.vibrato_depth = r.u8(at + 237);
        ins.vibrato_rate = r.u8(at + 238);
        ins.fadeout = r.u16(at + 239);
        // The sample headers follow the instrument header at its declared size.
        at += size;
        if (sample_header < 40 ||
            !r.has(at, std::size_t(sample_header) * std::size_t(sample_count)))
            throw Failure{at,
                          "instrument " + std::to_string(i + 1) + " sample headers are cut short"};
        ins.samples.resize(std::size_t(sample_count));
        // Sizes and widths are kept because all headers come before any sample data.
        std::vector<std::uint32_t> bytes(static_cast<std::size_t>(sample_count));
        std::vector<bool> sixteen(static_cast<std::size_t>(sample_count));
        for (int s = 0; s < sample_count; ++s) {
            Sample& smp = ins.samples[std::size_t(s)];
            const std::size_t h = at + std::size_t(s) * sample_header;
            bytes[std::size_t(s)] = r.u32(h);
            smp.loop_start = r.u32(h + 4);
            smp.loop_length = r.u32(h + 8);
            smp.volume = std::min<int>(r.u8(h + 12), 64);
            smp.finetune = std::int8_t(r.u8(h + 13));
            const int type = r.u8(h + 14);
            // Type bits 0 and 1: 1 is forward, 2 or 3 ping-pong, 0 none; bit 4 marks 16-bit data.
            smp.loop = (type & 3) == 1   ? LoopType::Forward
                       : (type & 3) >= 2 ? LoopType::PingPong
                                         : LoopType::None;
            sixteen[std::size_t(s)] = type & 16;
            smp.panning = r.u8(h + 15);
            smp.relative_note = std::int8_t(r.u8(h + 16));
            smp.name = r.name(h + 18, 22);
        }
        // The sample data of all samples follows the last header, in header order.
        at += std::size_t(sample_header) * std::size_t(sample_count);
        for (int s = 0; s < sample_count; ++s) {
            Sample& smp = ins.samples[std::size_t(s)];
            // This is a byte count; for 16-bit data it is twice the number of frames.
            std::uint32_t length = bytes[std::size_t(s)];
            if (!r.has(at, length))
                throw Failure{at, "sample \"" + smp.name + "\" of instrument " +
                                      std::to_string(i + 1) + " is cut short"};
            const std::size_t data_at = at;
            // at moves past the data before the zero-length skip, so the next sample is found
            // either way.
            at += length;
            if (length == 0)
                continue;
            bool is16 = sixteen[std::size_t(s)];
            std::optional<std::vector<std::int16_t>> replacement;
            if (replace)
                replacement = replace(ins.name + "_" + smp.name);
            if (replacement) {
                // Doubling the byte length and the loop points makes the halving below give
                // frames; 1000 bytes of 8-bit data become 2000, so the replacement is sized to
                // 1000 frames.
                if (!is16) { // a replaced 8-bit sample becomes a 16-bit one
                    length *= 2;
                    smp.loop_start *= 2;
                    smp.loop_length *= 2;
                    is16 = true;
                }
                std::vector<std::int16_t>& d = *replacement;
                d.resize(length / 2); // cut to the sample's length, or padded with silence
                // Appends a copy of the last frame so that Voice::next can read data[i + 1] at the
                // last frame; data.size() is the frame count plus 1.
                d.push_back(d.empty() ? 0 : d.back());
                smp.data = std::move(d);
            } else {
                const std::uint32_t count = is16 ? length / 2 : length;
                decode_delta(r, data_at, is16, count, smp.data);
                // Fills the guard entry left by decode_delta: the last frame repeated, or 0 for an
                // empty sample.
                smp.data[count] = count ? smp.data[count - 1] : 0;
            }
            // 16-bit loop points are stored in bytes; a loop start of 200 becomes frame 100.
            if (is16) {
                smp.loop_start /= 2;
                smp.loop_length /= 2;
            }
            // The length excludes the guard entry.
            smp.length = std::uint32_t(smp.data.size() - 1);
            // A loop starting at or past the end is dropped.
            if (smp.loop_start >= smp.length)
                smp.loop = LoopType::None;
            if (smp.loop != LoopType::None) {
                // Loop lengths are clipped to the frames left; a length of 1000, a start of 900
                // and a loop of 300 give 100. A loop that ends up empty is dropped, since
                // Voice::next takes a remainder by the loop length.
                smp.loop_length = std::min(smp.loop_length, smp.length - smp.loop_start);
                if (smp.loop_length == 0)
                    smp.loop = LoopType::None;
            }
        }
    }
}

} // namespace

bool load(std::span<const std::uint8_t> bytes, Module& module, std::string& why,
          const SampleReplacer& replace) {
    // The module is reset first; after a failure it may hold whatever was parsed before the error.
    module = Module{};
    try {
        load_module(Reader(bytes), module, replace);
        return true;
    } catch (const Failure& f) {
        // The message gets the offset appended, as in "pattern 3 is cut short at byte 1234"; why
        // is left untouched on success.
        why = f.text + " at byte " + std::to_string(f.at);
        return false;
    }
}

} // namespace kesto::noise::xm
