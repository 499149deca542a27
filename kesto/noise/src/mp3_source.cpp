// MP3: the first frame header decides the output format; libmpg123 decodes
// the stream in feed mode from the file held in memory. Gapless trimming is
// off and an encoder's info frame is decoded as an ordinary frame, so the
// output starts and ends where the frames do.

#include "kesto/noise/data_source.h"
#include "kesto/resource/resource.h"

#include <algorithm>
#include <cstring>
#include <mpg123.h>

namespace kesto::noise {
namespace {

// Holds the fields parse_header reads from one four-byte frame header; rate, channels and
// frame_bytes are derived from the others.
struct Header {
    bool mpeg1 = true;
    int layer = 3;           // 1, 2 or 3
    bool protection = false; // a CRC follows the header
    int bitrate_index = 0;
    int frequency_index = 0;
    bool padding = false;
    int mode = 0; // 3 = single channel
    int mode_extension = 0;
    int rate = 0;
    int channels = 0;
    int frame_bytes = 0; // without the padding byte
};

constexpr int bitrates[2][3][15] = {
    // MPEG-1, layers I, II, III
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    // MPEG-2 lower sampling frequencies
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
};
// Indexed first by version (0 for MPEG-1, 1 otherwise), then by the two frequency bits; index 3 is
// rejected before any lookup.
constexpr int rates[2][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}};

// The header at p, or a reason why it is none.
bool parse_header(const std::uint8_t* p, Header& h, std::string& why) {
    // Needs four readable bytes at p, which the caller checks. Sync requires the first byte to be
    // 0xff and the top four bits of the second to be set.
    if (p[0] != 0xff || (p[1] & 0xf0) != 0xf0) {
        why = "no frame sync";
        return false;
    }
    h.mpeg1 = (p[1] >> 3) & 1;
    const int layer_bits = (p[1] >> 1) & 3;
    // The protection bit is inverted: a clear bit means a CRC follows the header.
    h.protection = !(p[1] & 1);
    h.bitrate_index = p[2] >> 4;
    h.frequency_index = (p[2] >> 2) & 3;
    h.padding = (p[2] >> 1) & 1;
    h.mode = p[3] >> 6;
    h.mode_extension = (p[3] >> 4) & 3;
    if (layer_bits == 0) {
        why = "reserved layer";
        return false;
    }
    // Layer bits 3, 2 and 1 map to layers 1, 2 and 3.
    h.layer = 4 - layer_bits;
    if (h.frequency_index == 3) {
        why = "reserved sampling frequency";
        return false;
    }
    // Rejecting indexes 0 and 15 keeps the table's zero column unused, so every frame size
    // computed below is positive.
    if (h.bitrate_index == 0 || h.bitrate_index == 15) {
        why = "free-format or reserved bit rate";
        return false;
    }
    const int v = h.mpeg1 ? 0 : 1;
    h.rate = rates[v][h.frequency_index];
    h.channels = h.mode == 3 ? 1 : 2;
    const int kbps = bitrates[v][h.layer - 1][h.bitrate_index];
    if (h.layer == 1)
        h.frame_bytes = 12 * kbps * 1000 / h.rate * 4;
    else if (h.layer == 3 && !h.mpeg1)
        h.frame_bytes = 72 * kbps * 1000 / h.rate;
    else
        h.frame_bytes = 144 * kbps * 1000 / h.rate;
    return true;
}

// Where the first frame starts: after an ID3v2 tag when there is one.
std::size_t first_frame(const std::vector<std::uint8_t>& b) {
    if (b.size() >= 10 && std::memcmp(b.data(), "ID3", 3) == 0) {
        // The tag size is four 7-bit bytes: for example 0, 0, 2, 1 gives 257, so the first frame
        // starts at 267, or at 277 when bit 0x10 of byte 5 adds ten more.
        const std::size_t size = std::size_t(b[6] & 0x7f) << 21 | std::size_t(b[7] & 0x7f) << 14 |
                                 std::size_t(b[8] & 0x7f) << 7 | std::size_t(b[9] & 0x7f);
        return 10 + size + ((b[5] & 0x10) ? 10 : 0);
    }
    return 0;
}

// Lets unique_ptr free the decoder handle with mpg123_delete.
struct HandleDeleter {
    void operator()(mpg123_handle* h) const { mpg123_delete(h); }
};

constexpr std::size_t decode_ahead_frames = 1105;
// Sets how many bytes are handed to the decoder each time it asks for more input.
constexpr std::size_t feed_bytes = 16384;

// Decodes MP3 bytes held in memory to 16-bit samples. It serves the block decoded ahead first,
// then decodes on demand.
class Mp3Source : public DataSource {
public:
    Mp3Source(std::vector<std::uint8_t> bytes, const Header& header)
        : bytes_(std::move(bytes)), header_(header) {}

    // Sets up the decoder and decodes ahead; false when the stream ends
    // before that or the decoder refuses it.
    bool start(std::string& why) {
        if (!reset(why))
            return false;
        ahead_.resize(decode_ahead_frames * std::size_t(header_.channels));
        const std::size_t got = decode(ahead_.data(), decode_ahead_frames);
        // Shrinks the block to what was decoded, so read never hands out unfilled samples.
        ahead_.resize(got * std::size_t(header_.channels));
        ahead_at_ = 0;
        // The decode-ahead doubles as a check: a stream yielding fewer than decode_ahead_frames
        // sample frames is refused.
        if (ended_) {
            why = "the stream ends within its first " + std::to_string(decode_ahead_frames) +
                  " frames";
            return false;
        }
        return true;
    }

    int sample_rate() const override { return header_.rate; }
    int channels() const override { return header_.channels; }
    int bits_per_sample() const override { return 16; }
    // Estimated from the whole file size, tag bytes included, and from the first header alone.
    std::size_t length() const override {
        return mp3_length_estimate(bytes_.size(), header_.layer, header_.frequency_index,
                                   header_.rate, header_.frame_bytes);
    }
    // Fewer than frames are returned only once the stream has ended.
    std::size_t read(std::int16_t* out, std::size_t frames) override {
        const std::size_t ch = std::size_t(header_.channels);
        std::size_t done = 0;
        if (ahead_at_ < ahead_.size()) {
            const std::size_t n = std::min(frames, (ahead_.size() - ahead_at_) / ch);
            std::copy_n(ahead_.data() + ahead_at_, n * ch, out);
            ahead_at_ += n * ch;
            done = n;
        }
        if (done < frames && !ended_)
            done += decode(out + done * ch, frames - done);
        return done;
    }
    // Starts a new decoder from the first byte. The decode-ahead block is dropped, so a restarted
    // stream is decoded straight from the decoder.
    void restart() override {
        std::string why;
        ahead_.clear();
        ahead_at_ = 0;
        reset(why);
    }

private:
    // Builds a fresh decoder on each call and rewinds feeding to the start of the bytes.
    bool reset(std::string& why) {
        int error = MPG123_OK;
        handle_.reset(mpg123_new(nullptr, &error));
        if (!handle_) {
            why = "the decoder cannot start";
            return false;
        }
        mpg123_handle* h = handle_.get();
        mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME | MPG123_QUIET, 0);
        // Clearing every format first leaves the one set next, 16-bit signed at the header's rate
        // and channel count, as the only output allowed.
        mpg123_format_none(h);
        mpg123_format(h, header_.rate, header_.channels == 1 ? MPG123_MONO : MPG123_STEREO,
                      MPG123_ENC_SIGNED_16);
        if (mpg123_open_feed(h) != MPG123_OK) {
            why = "the decoder refuses the stream";
            return false;
        }
        fed_ = 0;
        ended_ = false;
        return true;
    }

    // Decodes whole frames until `frames` are delivered or the stream ends.
    std::size_t decode(std::int16_t* out, std::size_t frames) {
        const std::size_t ch = std::size_t(header_.channels);
        std::size_t done = 0;
        // A stream that neither delivers nor asks for more bytes is damaged.
        int idle = 0;
        while (done < frames && !ended_) {
            std::size_t bytes = 0;
            // Sizes are in bytes and each frame is ch samples of 2 bytes, so bytes / (ch * 2) is
            // the number of frames delivered.
            const int rc =
                mpg123_read(handle_.get(), out + done * ch, (frames - done) * ch * 2, &bytes);
            done += bytes / (ch * 2);
            // The idle count resets whenever output arrives or more input is requested; 65 calls
            // in a row with neither end the stream.
            idle = bytes > 0 || rc == MPG123_NEED_MORE ? 0 : idle + 1;
            if (idle > 64) {
                ended_ = true;
                break;
            }
            if (rc == MPG123_NEED_MORE) {
                if (fed_ >= bytes_.size()) {
                    ended_ = true;
                    break;
                }
                // Example: 40,000 bytes are fed as 16384, 16384 and 7232; the next request for
                // more ends the stream.
                const std::size_t n = std::min(feed_bytes, bytes_.size() - fed_);
                mpg123_feed(handle_.get(), bytes_.data() + fed_, n);
                fed_ += n;
            } else if (rc == MPG123_DONE || (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)) {
                ended_ = true;
            }
        }
        return done;
    }

    std::vector<std::uint8_t> bytes_;
    Header header_;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle_;
    std::size_t fed_ = 0;
    bool ended_ = false;
    std::vector<std::int16_t> ahead_;
    std::size_t ahead_at_ = 0;
};

} // namespace

// Returns 0 for a non-positive frame size or a frequency index outside 0..2. Otherwise the
// per-layer, per-frequency value is multiplied by the whole frames in the file (integer division
// drops any partial frame), giving milliseconds that are then converted to frames at sample_rate.
std::size_t mp3_length_estimate(std::size_t file_size, int layer, int frequency_index,
                                int sample_rate, int frame_bytes_without_padding) {
    static constexpr float layer1[3] = {8.707483f, 8.0f, 12.0f};
    static constexpr float layer23[3] = {26.12245f, 24.0f, 36.0f};
    if (frame_bytes_without_padding <= 0 || frequency_index < 0 || frequency_index > 2)
        return 0;
    const float duration = layer == 1 ? layer1[frequency_index] : layer23[frequency_index];
    const float frames_in_file = float(file_size / std::size_t(frame_bytes_without_padding));
    // The product is held in single precision; the stored lengths of
    // existing sounds depend on that rounding (115199, not 115200, for
    // 100 frames at 44100 Hz).
    const float milliseconds = duration * frames_in_file;
    return std::size_t(double(milliseconds) / 1000.0 * sample_rate);
}

std::unique_ptr<DataSource> mp3_from_bytes(std::vector<std::uint8_t> bytes, std::string file,
                                           std::string* why) {
    // at may point past the end when a tag claims more bytes than the file has; the check below
    // catches that case.
    const std::size_t at = first_frame(bytes);
    std::string reason;
    Header header;
    if (at + 4 > bytes.size())
        reason = "no frame header";
    else if (!parse_header(bytes.data() + at, header, reason))
        reason += " in the first frame header";
    // A failed start also leaves its reason in reason, so both kinds of failure share the message
    // built below.
    if (reason.empty()) {
        auto source = std::make_unique<Mp3Source>(std::move(bytes), header);
        if (source->start(reason))
            return source;
    }
    // Example message: "song.mp3: no frame sync in the first frame header at byte 0".
    if (why)
        *why = file + ": " + reason + " at byte " + std::to_string(at);
    return nullptr;
}

std::unique_ptr<DataSource> open_mp3(std::string_view name, std::string* why) {
    const std::string file = std::string(name) + ".mp3";
    auto in = resource::create_resource(FilesystemString(file));
    // A missing or invalid resource returns null without setting why.
    if (!in || !in->is_valid())
        return nullptr;
    return mp3_from_bytes(resource::read_all(*in), file, why);
}

} // namespace kesto::noise
