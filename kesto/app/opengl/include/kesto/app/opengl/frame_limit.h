#pragma once
// Two options for testers and authors that any windowed program of ours
// takes: "--frames N" ends the program after N drawn frames, and
// "--screenshot OUT.png" writes the last drawn frame as an upright PNG of
// the window's client area before it ends (when the window is closed before
// N frames were drawn, the frame on screen then is written).
//
// The program keeps one FrameLimit, calls before_present() between drawing
// a frame and presenting it, and after_present() once it is presented; when
// finished() turns true it ends through its normal exit path. Main thread
// only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::lib3d::hard::opengl {
class GlHardware;
}

namespace kesto::lib3d {

struct FrameLimitOptions {
    long frames = -1;       // -1: no limit
    std::string screenshot; // empty: no picture
};

// Takes "--frames N" and "--screenshot PATH" out of args (the other
// arguments stay, in order). Nullopt with the reason in *error when a value
// is missing or N is not a positive number.
std::optional<FrameLimitOptions> take_frame_limit_options(std::vector<std::string>& args,
                                                          std::string* error);

class FrameLimit {
public:
    explicit FrameLimit(FrameLimitOptions options) : options_(std::move(options)) {}

    const FrameLimitOptions& options() const { return options_; }
    long drawn() const { return drawn_; }
    // N frames were drawn.
    bool finished() const { return options_.frames > 0 && drawn_ >= options_.frames; }
    // The frame being drawn now is the last one.
    bool is_last_frame() const { return options_.frames > 0 && drawn_ + 1 == options_.frames; }

    // Between drawing and presenting: asks the device for a picture of this
    // frame when it is the last one, or whenever last is true.
    void before_present(hard::opengl::GlHardware* device, bool last = false);
    // Once the frame is presented.
    void after_present() { ++drawn_; }

    // Empty when everything asked for was done; otherwise what went wrong
    // ("PATH: no frame was drawn", "PATH: cannot write the screenshot").
    std::string screenshot_error() const;

private:
    FrameLimitOptions options_;
    long drawn_ = 0;
    bool shot_taken_ = false;
    bool shot_written_ = false;
};

} // namespace kesto::lib3d
