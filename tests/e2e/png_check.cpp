// e2e_png_check SHOT.png EXPECTED: compares pixels of an RGB(A) PNG with a
// table of expected colours. Each line of the table is
//     X Y R G B TOLERANCE   [# comment]
// where X and Y are a column and a row (0 = top) or inclusive ranges
// "A..B"; every pixel of the range must be within TOLERANCE of (R, G, B) in
// each channel. Prints every mismatch; exits 0 when all match, 1 on a
// mismatch, 2 when a file cannot be read (naming the file and the line).

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // rows top first
};

bool read_png(const char* path, Image& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) {
        error = png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        error = png.message;
        return false;
    }
    return true;
}

bool parse_range(const std::string& text, int& first, int& last) {
    const auto dots = text.find("..");
    char* end = nullptr;
    first = int(std::strtol(text.c_str(), &end, 10));
    if (dots == std::string::npos) {
        last = first;
        return end && *end == 0 && !text.empty();
    }
    if (end != text.c_str() + dots)
        return false;
    const std::string tail = text.substr(dots + 2);
    last = int(std::strtol(tail.c_str(), &end, 10));
    return end && *end == 0 && !tail.empty() && first <= last;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: e2e_png_check SHOT.png EXPECTED\n");
        return 2;
    }
    Image image;
    std::string error;
    if (!read_png(argv[1], image, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 2;
    }
    std::ifstream table(argv[2]);
    if (!table) {
        std::fprintf(stderr, "%s: cannot be opened\n", argv[2]);
        return 2;
    }
    int mismatches = 0, checked = 0, line_number = 0;
    std::string line;
    while (std::getline(table, line)) {
        ++line_number;
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string xs, ys;
        int want[3], tolerance;
        if (!(fields >> xs))
            continue; // blank or comment
        int x0, x1, y0, y1;
        if (!(fields >> ys >> want[0] >> want[1] >> want[2] >> tolerance) || !parse_range(xs, x0, x1) ||
            !parse_range(ys, y0, y1)) {
            std::fprintf(stderr, "%s:%d: expected \"X Y R G B TOLERANCE\"\n", argv[2], line_number);
            return 2;
        }
        if (x0 < 0 || y0 < 0 || x1 >= image.width || y1 >= image.height) {
            std::fprintf(stderr, "%s:%d: outside the %d x %d picture\n", argv[2], line_number, image.width,
                         image.height);
            return 2;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const unsigned char* p = &image.rgb[(std::size_t(y) * image.width + x) * 3];
                ++checked;
                bool ok = true;
                for (int c = 0; c < 3; ++c)
                    ok = ok && std::abs(int(p[c]) - want[c]) <= tolerance;
                if (!ok && ++mismatches <= 40)
                    std::printf("%s:%d: pixel (%d, %d) is %d,%d,%d; expected %d,%d,%d +-%d\n", argv[2],
                                line_number, x, y, p[0], p[1], p[2], want[0], want[1], want[2], tolerance);
            }
    }
    std::printf("%d of %d pixels differ\n", mismatches, checked);
    return mismatches ? 1 : 0;
}
