/*
 * Parses the frame-limit options out of the argument list and carries out FrameLimit's screenshot
 * step. before_present asks the GL device for a picture when the frame is the last one, and the
 * device's callback writes the PNG and records whether that worked. screenshot_error then reports
 * from the two flags.
 */
#include "kesto/app/opengl/frame_limit.h"

#include "kesto/lib3d/hard/opengl/gl_hardware.h"

#include <charconv>

namespace kesto::lib3d {

std::optional<FrameLimitOptions> take_frame_limit_options(std::vector<std::string>& args,
                                                          std::string* error) {
    FrameLimitOptions options;
    // Arguments that are not ours go here; args is replaced only when parsing succeeds, so on any
    // failure the caller's list is unchanged.
    std::vector<std::string> rest;
    auto fail = [&](std::string why) -> std::optional<FrameLimitOptions> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "--frames" && arg != "--screenshot") {
            rest.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size())
            return fail(arg + " wants a value");
        const std::string& value = args[++i];
        if (arg == "--screenshot") {
            if (value.empty())
                return fail("--screenshot wants a file name");
            options.screenshot = value;
            continue;
        }
        long n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The whole value must be a number of at least 1: "5" gives 5, while "5x", "0" and "-3"
        // fail.
        if (ec != std::errc() || end != value.data() + value.size() || n < 1)
            return fail("--frames wants a positive number, not \"" + value + "\"");
        options.frames = n;
    }
    args = std::move(rest);
    return options;
}

void FrameLimit::before_present(hard::opengl::GlHardware* device, bool last) {
    if (options_.screenshot.empty() || !device || !(last || is_last_frame()))
        return;
    // Set before the callback runs, so screenshot_error can tell a write that failed from a
    // picture never asked for.
    shot_taken_ = true;
    // The callback captures this, so the FrameLimit must still exist when the device runs it.
    device->request_screenshot([this](const hard::opengl::Screenshot& shot) {
        shot_written_ = hard::opengl::write_png(options_.screenshot, shot);
    });
}

std::string FrameLimit::screenshot_error() const {
    if (options_.screenshot.empty() || shot_written_)
        return {};
    return options_.screenshot +
           (shot_taken_ ? ": cannot write the screenshot" : ": no frame was drawn");
}

} // namespace kesto::lib3d
