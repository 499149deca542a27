// One decoder over arbitrary bytes: decode, then pull every level out in a
// few formats. PICTURE_KIND names the decoder (bmp, ppm, jpeg, gif, png, pvr).

#include "kesto/gluck.h"
#include "kesto/pictureformat/picture.h"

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
        for (pf::Format format : {0, 3, 8}) {
            row.assign(std::size_t(d->get_width(level)) * std::size_t(pf::format_size(format)), 0);
            d->reset(format, level);
            d->skip(1);
            for (int y = 1; y < d->get_height(level) + 1; ++y) // one row more than there is
                d->unpack(row.data());
        }
    }
    try {
        d->reset(0, d->get_levels());
    } catch (const kesto::Gluck&) {
    }
    return 0;
}
