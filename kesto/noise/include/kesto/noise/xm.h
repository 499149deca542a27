#pragma once
// The engine's module player for "Extended Module" songs.
//
// load() reads a module into plain structs (samples decoded to 16-bit, one
// extra sample after each end for interpolation); Player renders it as
// stereo 16-bit frames, tick by tick, following the tracker's rules for
// rows, speed and tempo, note-off, instruments, volume and panning
// envelopes, the linear and Amiga frequency tables and the pattern effects
// listed in player.cpp. The player runs on one thread; it never allocates
// while rendering.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kesto::noise::xm {

struct Envelope {
    struct Point {
        int tick = 0;
        int value = 0; // 0..64
    };
    std::array<Point, 12> points{};
    int count = 0;
    int sustain = 0, loop_start = 0, loop_end = 0; // point indexes
    bool on = false, sustain_on = false, loop_on = false;
};

enum class LoopType { None, Forward, PingPong };

struct Sample {
    std::string name;
    // length + 1 samples: the last repeats the final one for interpolation.
    std::vector<std::int16_t> data;
    std::uint32_t length = 0, loop_start = 0, loop_length = 0; // in samples
    LoopType loop = LoopType::None;
    int volume = 64;  // 0..64
    int finetune = 0; // −128..127
    int panning = 128;
    int relative_note = 0;
};

struct Instrument {
    std::string name;
    std::array<std::uint8_t, 96> sample_for_note{};
    Envelope volume_envelope, panning_envelope;
    int vibrato_type = 0, vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
    int fadeout = 0;
    std::vector<Sample> samples;
};

struct Cell {
    std::uint8_t note = 0; // 1..96, 97 = key off
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0; // volume column
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
};

struct Pattern {
    int rows = 64;
    std::vector<Cell> cells; // rows × channels
};

struct Module {
    std::string name;
    int channels = 0;
    int song_length = 0;
    int restart_position = 0;
    bool linear_frequencies = true;
    int speed = 6, tempo = 125;
    std::vector<std::uint8_t> order;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments; // instrument n of the song is [n − 1]
};

// Given "instrument_sample" (the names as read), the replacement as mono
// 16-bit samples, or nothing.
using SampleReplacer = std::function<std::optional<std::vector<std::int16_t>>(const std::string&)>;

// Reads a module; false with why ("… at byte N") when the bytes are not one.
bool load(std::span<const std::uint8_t> bytes, Module& module, std::string& why,
          const SampleReplacer& replace = {});

class Player {
public:
    explicit Player(const Module& module, int rate = 22050);
    ~Player();

    // Renders stereo frames; stops short at the end of the song when
    // stop_at_end is set (a jump back to a row already played, or the end of
    // the order list), else plays on from the jump's target.
    std::size_t render(std::int16_t* out, std::size_t frames);
    void set_stop_at_end(bool stop) { stop_at_end_ = stop; }
    bool ended() const { return ended_; }
    void restart();

    // Advances one tick without rendering (for tests).
    void tick();

    struct ChannelView {
        int note = 0;
        int period = 0;       // with slides, before vibrato and arpeggio
        int final_period = 0; // what is played
        int volume = 0;       // 0..64, before envelopes
        int final_volume = 0; // 0..64 × 256: volume, envelopes, fadeout, global
        int panning = 128;
        int final_panning = 128;
        bool key_on = false;
        bool active = false;
        double frequency = 0;
        std::uint64_t position = 0; // 32.32 samples
    };
    ChannelView channel(int index) const;
    int order_position() const { return order_; }
    int row() const { return row_; }
    int current_tick() const { return tick_; }
    int speed() const { return speed_; }
    int tempo() const { return tempo_; }
    int global_volume() const { return global_volume_; } // 0..128
    // Frames of one tick at the current tempo.
    double frames_per_tick() const;

    // Frequency table rules, exposed for tests.
    static int linear_period(int note, int relative_note, int finetune);
    static int amiga_period(int note, int relative_note, int finetune);
    static double linear_frequency(int period);
    static double amiga_frequency(int period);

    struct Channel; // internal state

private:
    void start_row();
    void next_row();
    void channel_row(Channel& c, const Cell& cell);
    void trigger(Channel& c, const Cell& cell);
    void channel_tick(Channel& c);
    void update_final(Channel& c);
    void mix(float* acc, std::size_t frames);

    const Module& module_;
    int rate_;
    std::vector<Channel> channels_;
    int speed_, tempo_, global_volume_ = 128;
    int order_ = 0, row_ = 0, tick_ = 0;
    int pattern_delay_left_ = 0;
    bool repeated_row_ = false;
    int jump_order_ = -1, break_row_ = -1;
    int global_slide_memory_ = 0;
    bool ended_ = false, stop_at_end_ = false;
    std::vector<std::uint8_t> visited_; // per order × 256 rows
    double tick_frames_left_ = 0;
    std::vector<float> accumulator_;
};

} // namespace kesto::noise::xm
