// text_png_check: the pixel comparisons of the text end-to-end test.
//
//   text_png_check same A.png B.png
//       every pixel of the two pictures equal (RGB), sizes too;
//   text_png_check over SHOT.png TEXT.png X BOTTOM TOLERANCE
//       the RGBA bitmap TEXT (from `tarbell-tool text`) blended over black
//       appears in SHOT with its left column at X and its bottom row at
//       BOTTOM, each channel within TOLERANCE.
// Prints the first mismatches; exits 0 on a match, 1 on a mismatch, 2 when a
// picture cannot be read or the arguments are wrong.

#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <string>
#include <vector>

namespace {

struct Image {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> pixels; // rows top first
    const unsigned char* at(int x, int y) const {
        return pixels.data() + (std::size_t(y) * width + x) * channels;
    }
};

bool read(const char* path, int channels, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) {
        std::fprintf(stderr, "%s: %s\n", path, png.message);
        return false;
    }
    png.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    image.width = int(png.width);
    image.height = int(png.height);
    image.channels = channels;
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", path, png.message);
        return false;
    }
    return true;
}

int same(const char* a_path, const char* b_path) {
    Image a, b;
    if (!read(a_path, 3, a) || !read(b_path, 3, b))
        return 2;
    if (a.width != b.width || a.height != b.height) {
        std::printf("sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    int differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int k = 0; k < 3; ++k)
                if (a.at(x, y)[k] != b.at(x, y)[k]) {
                    if (differing < 10)
                        std::printf("pixel %d,%d differs\n", x, y);
                    ++differing;
                    break;
                }
    if (differing)
        std::printf("%d pixels differ\n", differing);
    return differing ? 1 : 0;
}

int over(const char* shot_path, const char* text_path, int left, int bottom, int tolerance) {
    Image shot, text;
    if (!read(shot_path, 3, shot) || !read(text_path, 4, text))
        return 2;
    const int top = bottom - text.height + 1;
    if (left < 0 || top < 0 || left + text.width > shot.width || bottom >= shot.height) {
        std::printf("the text does not fit the shot at %d,%d\n", left, top);
        return 1;
    }
    int mismatches = 0, inked = 0;
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x) {
            const unsigned char* t = text.at(x, y);
            const unsigned char* s = shot.at(left + x, top + y);
            inked += t[3] > 0;
            for (int k = 0; k < 3; ++k) {
                const int expected = (t[k] * t[3] + 127) / 255; // over black
                if (std::abs(s[k] - expected) > tolerance) {
                    if (mismatches < 10)
                        std::printf("at %d,%d channel %d: shot %d, text over black %d\n", left + x,
                                    top + y, k, s[k], expected);
                    ++mismatches;
                }
            }
        }
    if (inked == 0) {
        std::printf("%s has no ink\n", text_path);
        return 1;
    }
    if (mismatches)
        std::printf("%d channel values differ\n", mismatches);
    return mismatches ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "same" && argc == 4)
        return same(argv[2], argv[3]);
    if (mode == "over" && argc == 7)
        return over(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    std::fprintf(stderr, "usage: text_png_check same A.png B.png\n"
                         "       text_png_check over SHOT.png TEXT.png X BOTTOM TOLERANCE\n");
    return 2;
}
