#pragma once
// Sound data sources: WAV held in memory, MP3 decoded frame by frame, XM
// rendered by the module player.
//
// A source is opened by a sound name without extension; open_data_source
// tries ".wav", ".mp3" and ".xm" in that order and takes the first kind that
// opens. Decoders never throw: a file that does not match its format is "not
// opened", and the reason (naming the file and the byte or element) is
// handed back so that callers can report it.
//
// Every source delivers 16-bit samples interleaved in its own channel count,
// whatever its file stores. Sources are used from one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::noise {

class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int sample_rate() const = 0;
    virtual int channels() const = 0;
    // As stored in the file; what read() delivers is always 16-bit.
    virtual int bits_per_sample() const = 0;
    // Length in frames; 0 when unknown (a module song).
    virtual std::size_t length() const = 0;
    // Up to `frames` frames into out (frames × channels() samples); fewer
    // only at the end of the sound, 0 after it.
    virtual std::size_t read(std::int16_t* out, std::size_t frames) = 0;
    // Back to the first frame.
    virtual void restart() = 0;
};

// Why opening failed: one line per kind whose file exists but is damaged
// ("data/sounds/x.wav: no \"fmt \" chunk at byte 12"). Empty when no file of
// any kind was found.
struct OpenReport {
    std::vector<std::string> problems;
    std::string text() const; // the problems joined by "; "
};

// The kinds in the game's order; nullptr when none opens.
std::unique_ptr<DataSource> open_data_source(std::string_view name, OpenReport* report = nullptr);

// Each kind on its own, by name without extension (the kind adds its own).
// nullptr when the file is missing or does not open; why gets the reason
// for a file that exists.
std::unique_ptr<DataSource> open_wav(std::string_view name, std::string* why = nullptr);
std::unique_ptr<DataSource> open_mp3(std::string_view name, std::string* why = nullptr);
std::unique_ptr<DataSource> open_xm(std::string_view name, std::string* why = nullptr);

// The same readers over bytes in memory; `file` names them in the reason.
std::unique_ptr<DataSource> wav_from_bytes(std::vector<std::uint8_t> bytes, std::string file,
                                           std::string* why = nullptr);
std::unique_ptr<DataSource> mp3_from_bytes(std::vector<std::uint8_t> bytes, std::string file,
                                           std::string* why = nullptr);
std::unique_ptr<DataSource> xm_from_bytes(std::vector<std::uint8_t> bytes, std::string file,
                                          std::string* why = nullptr);

// The MP3 length estimate from the first frame header: file size ÷ the
// first frame's size without padding, times one frame's duration for the
// layer and sampling-frequency index, in frames at the stream's rate.
// The duration × frames product is a 32-bit float, as it always was.
std::size_t mp3_length_estimate(std::size_t file_size, int layer, int frequency_index,
                                int sample_rate, int frame_bytes_without_padding);

// Converts interleaved 16-bit frames from one channel count to another:
// mono is copied to every channel, 5.1 is folded to stereo with the centre
// and surrounds at 0.707, stereo to mono is the mean.
void convert_layout(std::span<const std::int16_t> in, int in_channels, std::span<std::int16_t> out,
                    int out_channels);

// Reads a source to its end (at most max_frames frames) in `channels`
// channels at the source's rate.
std::vector<std::int16_t> read_whole(DataSource& source, int channels, std::size_t max_frames);

} // namespace kesto::noise
