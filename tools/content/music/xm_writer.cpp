/*
 * Serialises a Song into the bytes of an XM module. Out appends little-endian integers and
 * fixed-width, zero-padded text to a single byte vector. write_xm first emits the song header with
 * its 256-entry order table, then each pattern as packed cells behind a 9-byte header. Last come
 * the instruments, each a 263-byte header followed by a 40-byte sample header and its 16-bit
 * samples stored as deltas.
 */
#include "xm_writer.h"

#include <algorithm>
#include <cstring>

namespace tarbell::music {
namespace {

struct Out {
    std::vector<std::uint8_t> b;
    void u8(int v) { b.push_back(std::uint8_t(v)); }
    void u16(int v) { u8(v & 0xff), u8((v >> 8) & 0xff); }
    void u32(std::uint32_t v) { u16(int(v & 0xffff)), u16(int(v >> 16)); }
    // The text is copied and padded with zeros to exactly width bytes; anything longer is cut.
    void text(const std::string& s, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i)
            u8(i < s.size() ? s[i] : 0);
    }
    void zeros(std::size_t n) { b.insert(b.end(), n, 0); }
};

} // namespace

std::vector<std::uint8_t> write_xm(const Song& song) {
    Out o;
    o.text("Extended Module: ", 17);
    o.text(song.name, 20);
    o.u8(0x1a);
    o.text("tarbell-gen-music", 20);
    o.u16(0x0104);
    // The header size counts from this field: 4 + 8 × 2 + 256 order bytes = 276.
    o.u32(276);
    o.u16(int(song.order.size()));
    o.u16(song.restart);
    o.u16(song.channels);
    o.u16(int(song.patterns.size()));
    o.u16(int(song.instruments.size()));
    o.u16(1); // linear frequency table
    o.u16(song.speed);
    o.u16(song.tempo);
    // Entries past the song's order are written as zero, and only the first 256 are kept.
    for (int i = 0; i < 256; ++i)
        o.u8(i < int(song.order.size()) ? song.order[std::size_t(i)] : 0);

    for (const Pattern& p : song.patterns) {
        Out data;
        for (const Cell& c : p.cells) {
            // Bit 0x80 marks a packed cell, and each low bit says one field follows, so zero
            // fields cost no bytes. A fully empty cell is the single byte 0x80.
            const int flags = (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) |
                              (c.effect ? 8 : 0) | (c.parameter ? 16 : 0);
            data.u8(0x80 | flags);
            if (c.note)
                data.u8(c.note);
            if (c.instrument)
                data.u8(c.instrument);
            if (c.volume)
                data.u8(c.volume);
            if (c.effect)
                data.u8(c.effect);
            if (c.parameter)
                data.u8(c.parameter);
        }
        // The pattern header length is 9 (4 + 1 + 2 + 2), followed by packing type 0, the row
        // count and the packed size.
        o.u32(9);
        o.u8(0);
        o.u16(p.rows);
        o.u16(int(data.b.size()));
        o.b.insert(o.b.end(), data.b.begin(), data.b.end());
    }

    for (const Instrument& ins : song.instruments) {
        const std::size_t start = o.b.size();
        o.u32(263);
        o.text(ins.name, 22);
        o.u8(0);
        o.u16(1);
        o.u32(40);
        // The keymap is 96 zero entries.
        o.zeros(96); // every note plays sample 0
        // Twelve envelope points are written, each as tick then value; points past the envelope's
        // end are zero.
        for (int i = 0; i < 12; ++i) {
            const bool has = i < int(ins.volume_envelope.size());
            o.u16(has ? ins.volume_envelope[std::size_t(i)].first : 0);
            o.u16(has ? ins.volume_envelope[std::size_t(i)].second : 0);
        }
        o.zeros(48); // no panning envelope
        o.u8(int(ins.volume_envelope.size()));
        o.u8(0);
        // A negative sustain point is written as 0, and the sustain bit in the type byte below
        // stays clear.
        o.u8(std::max(ins.sustain_point, 0));
        o.u8(0);
        o.u8(0);
        o.zeros(3);
        // Bit 1 turns the volume envelope on and bit 2 enables its sustain.
        o.u8((ins.volume_envelope.empty() ? 0 : 1) | (ins.sustain_point >= 0 ? 2 : 0));
        o.u8(0);
        o.u8(0);
        o.u8(ins.vibrato_sweep);
        o.u8(ins.vibrato_depth);
        o.u8(ins.vibrato_rate);
        o.u16(ins.fadeout);
        o.u16(0);
        // The fields above fill 243 bytes, so 20 zeros pad the header to the 263 declared at its
        // start.
        o.zeros(263 - (o.b.size() - start));
        // The sample header, then its 16-bit delta-coded data.
        o.u32(std::uint32_t(ins.data.size() * 2));
        o.u32(ins.loop_start * 2);
        o.u32(ins.loop_length * 2);
        o.u8(ins.volume);
        o.u8(ins.finetune & 0xff);
        // Bit 0 selects a forward loop and 0x10 marks 16-bit data.
        o.u8((ins.loop ? 1 : 0) | 0x10);
        o.u8(ins.panning);
        o.u8(ins.relative_note & 0xff);
        o.u8(0);
        o.text(ins.name, 22);
        std::int16_t previous = 0;
        for (std::int16_t v : ins.data) {
            // Each sample is stored as its difference from the one before, wrapping in 16 bits:
            // 100 then 90 is written as 100 then 0xFFF6.
            o.u16(std::uint16_t(v - previous));
            previous = v;
        }
    }
    return o.b;
}

} // namespace tarbell::music
