#pragma once
// Small encoders for every picture format the decoders read, so that tests,
// fuzz seeds and benchmarks make their files from known pixels.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarbell::test::pictures {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Pixels top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    Rgba& at(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    const Rgba& at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

// A deterministic colourful picture (every pixel differs from its neighbours).
Image pattern(int width, int height, unsigned seed = 1, bool with_alpha = false);
// A smooth picture (gradients), as photographs are; what JPEG is made for.
Image gradient(int width, int height);

struct BmpOptions {
    int bpp = 24;           // 16, 24 or 32
    int header = 40;        // 40, 108 or 124
    bool top_down = false;
    bool fields_565 = false; // 16-bit with bit-field masks for 5-6-5
    bool zero_alpha = false; // 32-bit with every fourth byte 0
};
Bytes bmp(const Image& image, BmpOptions options = {});

Bytes ppm(const Image& image, int maximum = 255, const std::string& comment = {});

// An indexed GIF: palette entries and one index per pixel, top row first.
Bytes gif(int width, int height, const std::vector<std::array<std::uint8_t, 3>>& palette,
          const std::vector<std::uint8_t>& indices, bool interlaced = false);

Bytes jpeg(const Image& image, int quality = 90, bool grey = false);
Bytes png(const Image& image, bool with_alpha);

} // namespace tarbell::test::pictures
