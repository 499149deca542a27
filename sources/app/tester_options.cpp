/*
 * Pulls the tester options out of the program's argument list. TakeTesterOptions walks the list
 * once and sets aside every argument it does not know, in order. Each known option takes the
 * argument after it as its value; seeds and steps must parse as a whole string and fall in range.
 * The caller's list is replaced by the leftover arguments only when every option passes and
 * --record and --replay are not both given. LoadReplay is a separate, later step that reads the
 * named replay file into the options.
 */
#include "tester_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tarbell {

namespace {

constexpr double kLongestFixedStep = 1.0; // seconds

bool ParseSeed(const std::string& text, std::uint32_t& seed) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    // Rejects partial parses: for "12x" from_chars stops at 'x', so end falls short of the
    // string's end and the seed is refused. A value too big for 32 bits fails through ec.
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseStep(const std::string& text, double& step) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), step);
    // from_chars accepts "inf" and "nan", so isfinite is needed before the range test. For example
    // "0.016" passes, while "0", "-0.5" and "2" fail.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(step) &&
           step > 0 && step <= kLongestFixedStep;
}

} // namespace

std::optional<TesterOptions> TakeTesterOptions(std::vector<std::string>& args, std::string* error) {
    TesterOptions options;
    std::vector<std::string> rest;
    auto fail = [&](std::string why) -> std::optional<TesterOptions> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool known = arg == "--play" || arg == "--seed" || arg == "--fixed-dt" ||
                           arg == "--record" || arg == "--replay";
        if (!known) {
            rest.push_back(arg);
            continue;
        }
        // An option given as the last argument has no value and fails the whole call.
        if (i + 1 >= args.size())
            return fail(arg + " wants a value");
        // The ++i consumes the value, so it is never seen as an argument of its own. Any text is
        // taken, so "--seed --play" reads "--play" as the seed. Given twice, an option keeps its
        // later value.
        const std::string& value = args[++i];
        if (arg == "--seed") {
            std::uint32_t seed = 0;
            if (!ParseSeed(value, seed))
                return fail("--seed wants a whole number 0-4294967295, not \"" + value + "\"");
            options.seed = seed;
        } else if (arg == "--fixed-dt") {
            double step = 0;
            if (!ParseStep(value, step))
                return fail("--fixed-dt wants seconds above 0 and at most 1, as in 0.016, not \"" +
                            value + "\"");
            options.fixed_dt = step;
        } else {
            if (value.empty())
                return fail(arg + " wants a file name");
            (arg == "--play"     ? options.play
             : arg == "--record" ? options.record
                                 : options.replay) = value;
        }
    }
    if (!options.record.empty() && !options.replay.empty())
        return fail("--record and --replay cannot be used together");
    // On every failure path the caller's args are left as they were.
    args = std::move(rest);
    return options;
}

void LoadReplay(TesterOptions& options) {
    if (!options.replay.empty())
        options.replay_events = ReadReplayFile(options.replay);
}

} // namespace tarbell
