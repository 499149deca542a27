// One sound reader over arbitrary bytes: open, then read a few seconds in
// uneven pieces, restart and read again. SOUND_KIND names the reader (wav,
// mp3, xm). A damaged file must be refused with a reason naming the file.

#include "kesto/noise/data_source.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace noise = kesto::noise;

#define READER_OF(kind) noise::kind##_from_bytes
#define READER(kind) READER_OF(kind)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    auto source =
        READER(SOUND_KIND)(std::vector<std::uint8_t>(data, data + size), "fuzz.snd", &why);
    if (!source) {
        if (why.rfind("fuzz.snd: ", 0) != 0)
            std::abort(); // a refusal must name the file
        return 0;
    }
    if (source->channels() < 1 || source->channels() > 8 || source->sample_rate() < 1)
        std::abort();
    std::vector<std::int16_t> out(4096 * std::size_t(source->channels()));
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t total = 0;
        for (std::size_t piece = 7; total < 22050 * 3; piece = piece * 5 % 4093 + 1) {
            const std::size_t n = source->read(out.data(), piece);
            if (n > piece)
                std::abort();
            if (n == 0)
                break;
            total += n;
        }
        source->restart();
    }
    (void)source->length();
    return 0;
}
