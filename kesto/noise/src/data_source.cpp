/*
 * Covers the parts of the sound sources that do not depend on the file format: choosing a file
 * kind, joining open failures, converting interleaved frames between channel counts and reading a
 * whole source. read_whole pulls 4096-frame chunks in the source's own layout and passes each
 * through convert_layout into one growing buffer, so the result is always in the caller's channel
 * count.
 */
#include "kesto/noise/data_source.h"

#include <algorithm>
#include <cmath>

namespace kesto::noise {

std::string OpenReport::text() const {
    std::string joined;
    for (const std::string& p : problems)
        joined += (joined.empty() ? "" : "; ") + p;
    return joined;
}

std::unique_ptr<DataSource> open_data_source(std::string_view name, OpenReport* report) {
    using Opener = std::unique_ptr<DataSource> (*)(std::string_view, std::string*);
    // Kinds are tried as wav, then mp3, then xm; the first that opens is returned and the later
    // kinds are not tried, even if their files exist.
    for (Opener open : {Opener(open_wav), Opener(open_mp3), Opener(open_xm)}) {
        std::string why;
        if (auto source = open(name, &why))
            return source;
        // An opener that left why empty adds nothing, so the report holds only files that exist
        // but are damaged.
        if (report && !why.empty())
            report->problems.push_back(std::move(why));
    }
    return nullptr;
}

namespace {
std::int16_t clamp16(float v) {
    return std::int16_t(std::clamp(std::lround(v), -32768L, 32767L));
}
} // namespace

void convert_layout(std::span<const std::int16_t> in, int in_channels, std::span<std::int16_t> out,
                    int out_channels) {
    // A trailing partial frame is ignored; out must hold frames × out_channels samples, so 12
    // stereo samples give 6 frames and need 6 slots for mono output.
    const std::size_t frames = in.size() / std::size_t(in_channels);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::int16_t* s = in.data() + f * std::size_t(in_channels);
        std::int16_t* d = out.data() + f * std::size_t(out_channels);
        if (in_channels == out_channels) {
            std::copy(s, s + in_channels, d);
            continue;
        }
        float left, right;
        if (in_channels == 1) {
            std::fill(d, d + out_channels, s[0]);
            continue;
        } else if (in_channels >= 6) { // front L, R, centre, LFE, back L, R
            left = s[0] + 0.707f * (s[2] + s[4]);
            right = s[1] + 0.707f * (s[2] + s[5]);
        } else {
            left = s[0];
            right = s[1];
        }
        if (out_channels == 1) {
            d[0] = clamp16((left + right) * 0.5f);
        } else {
            // Outputs wider than stereo get only the front pair and the rest is zeroed, so stereo
            // converted to 5.1 leaves the centre and surrounds silent.
            std::fill(d, d + out_channels, std::int16_t(0));
            d[0] = clamp16(left);
            d[1] = clamp16(right);
        }
    }
}

std::vector<std::int16_t> read_whole(DataSource& source, int channels, std::size_t max_frames) {
    const int in_channels = source.channels();
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> chunk(4096 * std::size_t(in_channels));
    std::size_t total = 0;
    if (source.length() > 0)
        out.reserve(std::min(source.length(), max_frames) * std::size_t(channels));
    while (total < max_frames) {
        const std::size_t want = std::min<std::size_t>(4096, max_frames - total);
        const std::size_t got = source.read(chunk.data(), want);
        if (got == 0)
            break;
        out.resize((total + got) * std::size_t(channels));
        convert_layout({chunk.data(), got * std::size_t(in_channels)}, in_channels,
                       {out.data() + total * std::size_t(channels), got * std::size_t(channels)},
                       channels);
        total += got;
    }
    return out;
}

} // namespace kesto::noise
