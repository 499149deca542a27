/*
 * Reads and writes the replay text. ParseReplay walks the text line by line: it wants the exact
 * header first, skips blank lines and '#' lines, and turns every other line into a ReplayEvent
 * through ParseEvent. It then checks that frames do not go backwards and that nothing follows an
 * end. Every fault throws through LineReader with the name and the line number, so no partial list
 * is ever returned. The kKinds table ties each kind to its word and its field shape for parsing
 * and for ReplayKindName. FormatReplayEvent writes the same form back, and ReplayWriter appends
 * those lines after its header.
 */
#include "replay.h"

#include "kesto/gluck.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>

namespace tarbell {

namespace {

constexpr const char* kParse = "tarbell::ParseReplay";

// How each kind's fields are read.
enum class Fields { Point, Button, Key, Unit, None };

struct KindInfo {
    ReplayKind kind;
    std::string_view name;
    Fields fields;
};

// A ReplayKind without a row here cannot be parsed, and ReplayKindName gives "?" for it.
constexpr std::array<KindInfo, 7> kKinds{{
    {ReplayKind::Move, "move", Fields::Point},
    {ReplayKind::Press, "press", Fields::Button},
    {ReplayKind::Release, "release", Fields::Button},
    {ReplayKind::KeyDown, "keydown", Fields::Key},
    {ReplayKind::KeyUp, "keyup", Fields::Key},
    {ReplayKind::Character, "char", Fields::Unit},
    {ReplayKind::End, "end", Fields::None},
}};

// A button's index here is the value stored in ReplayEvent::a: 0 for left, 1 for right.
constexpr std::array<std::string_view, 2> kButtons{"left", "right"};

// Pointer positions are design pixels; anything this far off is damage.
constexpr long kMaxCoordinate = 1'000'000;

// Builds "move, press, release, keydown, keyup, char, end" for the unknown-kind message.
std::string KindList() {
    std::string list;
    for (const KindInfo& info : kKinds)
        list += (list.empty() ? "" : ", ") + std::string(info.name);
    return list;
}

// The line split at spaces and tabs.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    // Runs of blanks collapse, and leading or trailing blanks give no empty words, so "  12\tmove
    // 5 6 " gives 12, move, 5, 6. The words are views into line and live only as long as the text.
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > i)
            words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// Made anew for each line; it keeps the name by reference, so it must not outlive the name passed
// to ParseReplay.
class LineReader {
public:
    LineReader(const std::string& name, long line) : name_(name), line_(line) {}

    [[noreturn]] void Fail(const std::string& why) const {
        throw kesto::GluckBadResource(kParse, "line " + std::to_string(line_) + ": " + why, name_);
    }

    // A whole decimal number between low and high.
    long Number(std::string_view word, std::string_view what, long low, long high) const {
        long value = 0;
        // from_chars takes a leading minus but not a plus or leading blanks, so "+5" is refused as
        // not a number.
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec == std::errc::result_out_of_range)
            Fail(std::string(what) + " \"" + std::string(word) + "\" is out of range");
        // Trailing characters such as "12x" leave end short of the word's end, so the word is
        // refused.
        if (ec != std::errc() || end != word.data() + word.size())
            Fail(std::string(what) + " \"" + std::string(word) + "\" is not a number");
        // Example: the key code "300" fails with "key code 300 is outside 0-255".
        if (value < low || value > high)
            Fail(std::string(what) + " " + std::to_string(value) + " is outside " +
                 std::to_string(low) + "-" + std::to_string(high));
        return value;
    }

private:
    const std::string& name_;
    long line_;
};

int FieldCount(Fields fields) {
    return fields == Fields::Point ? 2 : fields == Fields::None ? 0 : 1;
}

ReplayEvent ParseEvent(const std::vector<std::string_view>& words, const LineReader& reader) {
    ReplayEvent event;
    // The frame is read before anything else, so frame 0, or a first word that is not a number,
    // fails before the kind is looked at.
    event.frame = reader.Number(words[0], "frame", 1, std::numeric_limits<long>::max());
    if (words.size() < 2)
        reader.Fail("the line ends after the frame number (an event kind should follow)");
    const KindInfo* info = nullptr;
    // The names differ, so at most one row matches; the loop has no break.
    for (const KindInfo& candidate : kKinds)
        if (candidate.name == words[1])
            info = &candidate;
    if (!info)
        reader.Fail("unknown event kind \"" + std::string(words[1]) + "\" (known: " + KindList() +
                    ")");
    event.kind = info->kind;
    // wanted counts the frame and the kind as well: "12 move 5" wants 4 words, has 3, and is cut
    // short.
    const std::size_t wanted = 2 + std::size_t(FieldCount(info->fields));
    if (words.size() < wanted)
        reader.Fail("\"" + std::string(info->name) + "\" wants " +
                    std::to_string(FieldCount(info->fields)) + " field(s); the line is cut short");
    // Extra words are refused; '#' starts a comment only as a line's first word, so "12 end # x"
    // fails here.
    if (words.size() > wanted)
        reader.Fail("unexpected \"" + std::string(words[wanted]) + "\" after the \"" +
                    std::string(info->name) + "\" event");
    switch (info->fields) {
    case Fields::Point:
        // The ±1,000,000 range keeps the int casts exact.
        event.a = int(reader.Number(words[2], "x", -kMaxCoordinate, kMaxCoordinate));
        event.b = int(reader.Number(words[3], "y", -kMaxCoordinate, kMaxCoordinate));
        break;
    case Fields::Button: {
        // -1 marks a word that is not in kButtons.
        event.a = -1;
        for (std::size_t i = 0; i < kButtons.size(); ++i)
            if (kButtons[i] == words[2])
                event.a = int(i);
        if (event.a < 0)
            reader.Fail("unknown button \"" + std::string(words[2]) + "\" (known: left, right)");
        break;
    }
    case Fields::Key:
        event.a = int(reader.Number(words[2], "key code", 0, 255));
        break;
    case Fields::Unit:
        event.a = int(reader.Number(words[2], "character", 1, 65535));
        break;
    case Fields::None:
        break;
    }
    return event;
}

} // namespace

std::string_view ReplayKindName(ReplayKind kind) {
    for (const KindInfo& info : kKinds)
        if (info.kind == kind)
            return info.name;
    return "?";
}

std::vector<ReplayEvent> ParseReplay(std::string_view text, const std::string& name) {
    std::vector<ReplayEvent> events;
    long line_number = 0;
    bool header_seen = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read, and text ending in '\n' stops without an
        // extra empty line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_number;
        // Stripping '\r' lets CRLF files read the same as LF files.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const LineReader reader(name, line_number);
        if (!header_seen) {
            if (line != kReplayHeader) {
                // "tarbell-replay " is 15 characters, so "tarbell-replay 2" reports the
                // unsupported version "2". Fail never returns, so the general header message below
                // is reached only for other lines.
                if (line.starts_with("tarbell-replay "))
                    reader.Fail("unsupported version \"" + std::string(line.substr(15)) +
                                "\" (this program reads \"" + std::string(kReplayHeader) + "\")");
                reader.Fail("the header should be \"" + std::string(kReplayHeader) + "\"");
            }
            header_seen = true;
            continue;
        }
        const std::vector<std::string_view> words = Words(line);
        // Blank and comment lines are skipped only after the header; a blank first line fails the
        // header check.
        if (words.empty() || words[0].starts_with('#'))
            continue;
        ReplayEvent event = ParseEvent(words, reader);
        // The new line is parsed first, so a malformed line after an end reports its own fault
        // instead.
        if (!events.empty() && events.back().kind == ReplayKind::End)
            reader.Fail("\"" + std::string(ReplayKindName(event.kind)) +
                        "\" after the end of the recorded game");
        // Equal frames pass, so several events of one frame keep their file order.
        if (!events.empty() && event.frame < events.back().frame)
            reader.Fail("frame " + std::to_string(event.frame) + " comes after frame " +
                        std::to_string(events.back().frame) + " (frames never go backwards)");
        events.push_back(event);
    }
    // Reached only for empty text; any line at all is either the header or fails the header check.
    if (!header_seen)
        throw kesto::GluckBadResource(kParse,
                                      "line 1: the file is empty (the header \"" +
                                          std::string(kReplayHeader) + "\" is missing)",
                                      name);
    return events;
}

std::vector<ReplayEvent> ReadReplayFile(const std::string& path) {
    // Binary mode keeps any '\r', which ParseReplay strips.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw kesto::GluckBadResource("tarbell::ReadReplayFile", "cannot read the file", path);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reading to the end sets eof and fail as expected; only bad means the read broke.
    if (in.bad())
        throw kesto::GluckBadResource("tarbell::ReadReplayFile", "cannot read the file", path);
    return ParseReplay(text, path);
}

std::string FormatReplayEvent(const ReplayEvent& event) {
    std::string line = std::to_string(event.frame) + " " + std::string(ReplayKindName(event.kind));
    switch (event.kind) {
    case ReplayKind::Move:
        return line + " " + std::to_string(event.a) + " " + std::to_string(event.b);
    case ReplayKind::Press:
    case ReplayKind::Release:
        // Any a other than 1 is written as "left".
        return line + " " + std::string(kButtons[event.a == 1 ? 1 : 0]);
    case ReplayKind::End:
        return line;
    // KeyDown, KeyUp and Character write a as a plain number.
    default:
        return line + " " + std::to_string(event.a);
    }
}

// "wb" empties an existing file at that path. If the header write fails, file_ is already built,
// so it closes the file while the exception leaves.
ReplayWriter::ReplayWriter(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (!file_ || std::fprintf(file_.get(), "%s\n", std::string(kReplayHeader).c_str()) < 0)
        throw kesto::GluckBadResource("tarbell::ReplayWriter", "cannot write the file", path);
}

ReplayWriter::~ReplayWriter() = default;

void ReplayWriter::Write(const ReplayEvent& event) {
    std::fprintf(file_.get(), "%s\n", FormatReplayEvent(event).c_str());
    // written_ counts the events passed here, as reported by Written.
    ++written_;
}

void ReplayWriter::Flush() {
    std::fflush(file_.get());
}

} // namespace tarbell
