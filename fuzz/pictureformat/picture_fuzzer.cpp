// One decoder over arbitrary bytes: decode, then pull every level out in a
// few formats. PICTURE_KIND names the decoder (bmp, ppm, jpeg, gif, png, pvr).

#include "kesto/gluck.h"
#include "kesto/pictureformat/picture.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace pf = kesto::pictureformat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The PNG decoder prints its failures to the standard output; keep the
    // fuzzer's output readable.
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    auto d = pf::make_decompressor(pf::Kind::PICTURE_KIND, std::vector<std::uint8_t>(data, data + size),
                                   "fuzz");
    std::vector<std::uint8_t> row;
    for (int level = 0; level < d->get_levels(); ++level) {
        // Every row goes through the same conversion: a long picture (a
        // 65535-pixel strip, a header asking for sixteen million pixels) has
        // its first rows and its end converted, so one input stays fast.
        const int width = d->get_width(level), height = d->get_height(level);
        const int checked = std::max(1, std::min(height, (1 << 18) / std::max(width, 1)));
        for (pf::Format format : {0, 3, 8}) {
            row.assign(std::size_t(width) * std::size_t(pf::format_size(format)), 0);
            d->reset(format, level);
            d->skip(1);
            for (int y = 1; y < checked; ++y)
                d->unpack(row.data());
            d->skip(height - checked);
            d->unpack(row.data()); // the last row
            d->unpack(row.data()); // one row more than there is
        }
    }
    try {
        d->reset(0, d->get_levels());
    } catch (const kesto::Gluck&) {
    }
    return 0;
}
