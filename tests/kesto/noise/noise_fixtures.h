#pragma once
// Helpers of the sound tests: WAV files built byte by byte, and a data
// folder that "%app_path%" points at.

#include <cstdint>
#include <string>
#include <vector>

namespace kesto::noise::test {

struct WavSpec {
    int channels = 1;
    int rate = 22050;
    int bits = 16;
    int block_align = 0;                   // 0: channels × bits ÷ 8
    std::vector<std::uint8_t> extra_chunk; // whole chunk bytes put before "data"
};
// A WAV file holding the given 16-bit samples (or bytes for 8-bit).
std::vector<std::uint8_t> wav_bytes(const WavSpec& spec, const std::vector<std::int16_t>& samples);
std::vector<std::uint8_t> chunk(const char* id, const std::vector<std::uint8_t>& body);
std::vector<std::uint8_t> read_bytes(const std::string& path);

} // namespace kesto::noise::test
