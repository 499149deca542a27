// Row conversion from the decoders' source layouts to every pixel format.

#include "kesto/pictureformat/picture.h"

#include <bit>
#include <cassert>
#include <cstring>

namespace kesto::pictureformat {
namespace {

// Converts rows of pixels between memory layouts. read turns each source pixel into a Pixel of
// red, green, blue and alpha, and write packs that into the target format. convert uses a plain
// copy or a red-blue swap instead when the layouts allow it. row_of and table build one converter
// for each source and target pair at compile time, so convert_row only picks a table entry and
// nothing branches on the format per pixel.
struct Pixel {
    std::uint8_t r, g, b, a;
};

template <Format S>
inline Pixel read(const std::uint8_t* p) {
    // Layouts 2 and 4 carry no alpha, so they read as opaque; the last branch serves layout 4.
    if constexpr (S == 0)
        return {p[2], p[1], p[0], p[3]};
    else if constexpr (S == 1)
        return {p[0], p[1], p[2], p[3]};
    else if constexpr (S == 2)
        return {p[0], p[1], p[2], 255};
    else
        return {p[2], p[1], p[0], 255};
}

// memcpy writes the value in the machine's byte order and needs no aligned 16-bit address.
inline void store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

inline std::uint16_t pack565(Pixel c) {
    // Keeps the top 5, 6 and 5 bits: red 255, green 128, blue 0 gives 31 << 11 | 32 << 5 = 0xFC00.
    return std::uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
}

template <Format T>
inline void write(std::uint8_t* p, Pixel c) {
    if constexpr (T == 0) {
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
    } else if constexpr (T == 1) {
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    } else if constexpr (T == 2) {
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    } else if constexpr (T == 3) {
        // Black is the transparent key, so a visible black pixel is nudged to
        // the nearest colour that is not the key.
        if (c.a == 0)
            p[0] = p[1] = p[2] = 0;
        else if (c.r == 0 && c.g == 0 && c.b == 0)
            p[0] = 0, p[1] = 0, p[2] = 1;
        else
            p[0] = c.b, p[1] = c.g, p[2] = c.r;
    } else if constexpr (T == 4) {
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
    } else if constexpr (T == 5) {
        store16(p, pack565(c));
    } else if constexpr (T == 6) {
        store16(p, std::uint16_t((c.a == 0 ? 0x8000 : 0) | (c.r >> 3) << 10 | (c.g >> 3) << 5 |
                                 (c.b >> 3)));
    } else if constexpr (T == 7) {
        store16(p, std::uint16_t((c.a >> 4) << 12 | (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)));
    } else {
        // An opaque near-black pixel such as red 7, green 3, blue 7 packs to 0, the transparent
        // key, so it becomes 1 instead.
        std::uint16_t v = pack565(c);
        if (c.a == 0)
            v = 0;
        else if (v == 0)
            v = 1;
        store16(p, v);
    }
}

template <Format S, Format T>
void convert(const std::uint8_t* src, std::uint8_t* dst, std::size_t count) {
    // Source pixels are 4 bytes for layouts 0 and 1 and 3 bytes for layouts 2 and 4.
    constexpr int in = S <= 1 ? 4 : 3;
    constexpr int out = format_size(T);
    // Matching layouts copy bytes; format 3 is excluded because writing it replaces black.
    if constexpr ((S == T && S != 3) || (S == 4 && T == 4)) {
        std::memcpy(dst, src, count * in);
    } else if constexpr (((S == 0 && T == 1) || (S == 1 && T == 0)) &&
                         std::endian::native == std::endian::little) {
        // Red and blue trade places: whole pixels at a time, which the
        // compiler turns into a few vector operations per four pixels, so
        // the swap costs little more than the copy.
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t v;
            std::memcpy(&v, src + 4 * i, 4);
            // Keeps bytes 1 and 3 and exchanges bytes 0 and 2: bytes 10, 20, 30, 40 become 30, 20,
            // 10, 40.
            v = (v & 0xff00ff00u) | (v & 0xffu) << 16 | (v >> 16 & 0xffu);
            std::memcpy(dst + 4 * i, &v, 4);
        }
    } else {
        for (std::size_t i = 0; i < count; ++i, src += in, dst += out)
            write<T>(dst, read<S>(src));
    }
}

using ConvertFn = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t);

template <Format S>
constexpr std::array<ConvertFn, format_count> row_of() {
    return {convert<S, 0>, convert<S, 1>, convert<S, 2>, convert<S, 3>, convert<S, 4>,
            convert<S, 5>, convert<S, 6>, convert<S, 7>, convert<S, 8>};
}

// Rows are indexed by source layout, with layout 4 at row 3, where convert_row maps it.
constexpr std::array<std::array<ConvertFn, format_count>, 5> table = {
    row_of<0>(), row_of<1>(), row_of<2>(), row_of<4>(), row_of<4>()};

} // namespace

void convert_row(Format source_layout, const std::uint8_t* source, Format target,
                 std::uint8_t* destination, std::size_t count) {
    // These checks run only when assertions are enabled; callers must pass layout 0, 1, 2 or 4 and
    // a format from 0 to 8.
    assert(source_layout == 0 || source_layout == 1 || source_layout == 2 || source_layout == 4);
    assert(is_format(target));
    int s = source_layout == 4 ? 3 : source_layout;
    table[std::size_t(s)][std::size_t(target)](source, destination, count);
}

} // namespace kesto::pictureformat
