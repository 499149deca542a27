#pragma once
// Writes "Extended Module" songs: the generator composes into these plain
// structs and gets the bytes of the file back.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarbell::music {

struct Instrument {
    std::string name;
    std::vector<std::int16_t> data;
    bool loop = false;
    std::uint32_t loop_start = 0, loop_length = 0; // samples
    int volume = 64, panning = 128, relative_note = 0, finetune = 0;
    std::vector<std::pair<int, int>> volume_envelope; // (tick, 0..64); empty: none
    int sustain_point = -1;
    int fadeout = 0;
    int vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
};

struct Cell {
    std::uint8_t note = 0, instrument = 0, volume = 0, effect = 0, parameter = 0;
};

struct Pattern {
    int rows = 64;
    int channels = 0;
    std::vector<Cell> cells;
    Pattern(int rows, int channels)
        : rows(rows), channels(channels), cells(std::size_t(rows * channels)) {}
    Cell& at(int row, int channel) { return cells[std::size_t(row * channels + channel)]; }
};

struct Song {
    std::string name;
    int channels = 8;
    int speed = 6, tempo = 125;
    int restart = 0;
    std::vector<int> order;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
};

std::vector<std::uint8_t> write_xm(const Song& song);

} // namespace tarbell::music
