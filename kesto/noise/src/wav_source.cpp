// WAV: a RIFF header, the "fmt " chunk first, then chunks up to the first
// "data" chunk, whose bytes are held in memory.
//
// The reader walks chunks by exactly their stored size and skips no pad
// byte after an odd size: sounds authored for the game were always read
// this way, so a file that needs the pad byte does not open.

#include "kesto/noise/data_source.h"
#include "kesto/resource/resource.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace kesto::noise {
namespace {

struct WavData {
    int bits = 0;
    int block_align = 0;
    int channels = 0;
    int rate = 0;
    int bytes_per_sample = 0;
    std::vector<std::uint8_t> bytes;
};

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

// Parses the whole file; on failure sets why and returns null.
std::shared_ptr<const WavData> parse(resource::Resource& in, const std::string& file,
                                     std::string* why) {
    auto fail = [&](std::size_t at, const std::string& text) {
        if (why)
            *why = file + ": " + text + " at byte " + std::to_string(at);
        return nullptr;
    };
    std::uint8_t h[36];
    const std::size_t got = in.read(h, sizeof h);
    if (got < 4 || std::memcmp(h, "RIFF", 4) != 0)
        return fail(0, "no \"RIFF\" header");
    if (got < 12 || std::memcmp(h + 8, "WAVE", 4) != 0)
        return fail(8, "no \"WAVE\" identifier");
    if (got < 16 || std::memcmp(h + 12, "fmt ", 4) != 0)
        return fail(12, "no \"fmt \" chunk");
    if (got < 36)
        return fail(got, "the \"fmt \" chunk is cut short");
    auto data = std::make_shared<WavData>();
    const std::uint32_t fmt_size = le32(h + 16);
    data->channels = le16(h + 22);
    data->rate = int(le32(h + 24));
    data->block_align = le16(h + 32);
    data->bits = le16(h + 34);
    // Formats the mixer cannot play are refused here rather than divided
    // by zero later.
    if (data->channels < 1 || data->channels > 8)
        return fail(22, "unsupported channel count " + std::to_string(data->channels));
    if (data->rate < 1000 || data->rate > 192000)
        return fail(24, "unsupported sample rate " + std::to_string(data->rate));
    if (data->block_align < data->channels || data->block_align % data->channels != 0)
        return fail(32, "block align " + std::to_string(data->block_align) +
                            " does not fit the channel count");
    data->bytes_per_sample = data->block_align / data->channels;
    if (fmt_size < 16)
        return fail(16, "\"fmt \" chunk size " + std::to_string(fmt_size) + " below 16");
    if (in.skip(fmt_size - 16) < fmt_size - 16)
        return fail(36, "the \"fmt \" chunk is cut short");
    std::size_t at = 36 + (fmt_size - 16);
    std::uint32_t previous = 0;
    for (;;) {
        if (in.skip(previous) < previous)
            return fail(at, "no \"data\" chunk before the end");
        at += previous;
        std::uint8_t c[8];
        if (in.read(c, 8) < 8)
            return fail(at, "no \"data\" chunk before the end");
        previous = le32(c + 4);
        if (std::memcmp(c, "data", 4) != 0) {
            at += 8;
            continue;
        }
        const std::size_t size = previous;
        const std::size_t left = in.get_size() > at + 8 ? in.get_size() - at - 8 : 0;
        std::size_t want = data->bits == 16 ? size / 2 * 2 : size;
        data->bytes.resize(std::min(want, left));
        const std::size_t read = in.read(data->bytes.data(), data->bytes.size());
        data->bytes.resize(read);
        if (data->bits != 16 && read < want)
            return fail(at + 8 + read, "the \"data\" chunk is cut short");
        data->bytes.resize(data->bytes.size() / std::size_t(data->block_align) *
                           std::size_t(data->block_align));
        return data;
    }
}

// Parsed files by name: each sound effect is parsed once while anything
// still uses it.
std::shared_ptr<const WavData> cached(const std::string& file, std::string* why) {
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<const WavData>> cache;
    {
        std::lock_guard guard(lock);
        if (auto hit = cache[file].lock())
            return hit;
    }
    auto in = resource::create_resource(FilesystemString(file));
    if (!in || !in->is_valid())
        return nullptr;
    auto data = parse(*in, file, why);
    if (data) {
        std::lock_guard guard(lock);
        cache[file] = data;
    }
    return data;
}

class WavSource : public DataSource {
public:
    explicit WavSource(std::shared_ptr<const WavData> data) : data_(std::move(data)) {}
    int sample_rate() const override { return data_->rate; }
    int channels() const override { return data_->channels; }
    int bits_per_sample() const override { return data_->bits; }
    std::size_t length() const override {
        return data_->bytes.size() / std::size_t(data_->block_align);
    }
    std::size_t read(std::int16_t* out, std::size_t frames) override {
        const std::size_t n = std::min(frames, length() - position_);
        const std::size_t samples = n * std::size_t(data_->channels);
        const std::size_t bps = std::size_t(data_->bytes_per_sample);
        const std::uint8_t* p =
            data_->bytes.data() + position_ * std::size_t(data_->channels) * bps;
        for (std::size_t i = 0; i < samples; ++i, p += bps) {
            if (bps == 1) // 8-bit WAV data is unsigned
                out[i] = std::int16_t((int(p[0]) - 128) * 256);
            else // the two most significant bytes of a little-endian sample
                out[i] = std::int16_t(p[bps - 2] | p[bps - 1] << 8);
        }
        position_ += n;
        return n;
    }
    void restart() override { position_ = 0; }

private:
    std::shared_ptr<const WavData> data_;
    std::size_t position_ = 0;
};

} // namespace

std::unique_ptr<DataSource> open_wav(std::string_view name, std::string* why) {
    auto data = cached(std::string(name) + ".wav", why);
    return data ? std::make_unique<WavSource>(std::move(data)) : nullptr;
}

std::unique_ptr<DataSource> wav_from_bytes(std::vector<std::uint8_t> bytes, std::string file,
                                           std::string* why) {
    resource::MemoryResource in(std::move(bytes), file);
    auto data = parse(in, file, why);
    return data ? std::make_unique<WavSource>(std::move(data)) : nullptr;
}

} // namespace kesto::noise
