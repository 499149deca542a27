#pragma once
// Recorded input: the pointer and key events of a game with the frame each
// one was handed to the screens in, so that a seeded game with a fixed time
// step can be played again exactly ("--record FILE", "--replay FILE").
//
// The file is plain text, one line each:
//
//     tarbell-replay 1
//     # comment lines and blank lines are skipped
//     12 move 512 384      pointer at (512, 384), design-screen pixels, y down
//     12 press left        button down: "left" or "right"
//     14 release left      button up
//     40 keydown 27        key down, by its virtual-key code (0-255)
//     40 keyup 27          key up
//     41 char 97           one UTF-16 unit typed (1-65535)
//     90 end               the recorded game ended after this frame
//
// The header names the version. Each event line is the frame number (1 is
// the first frame that hands input to the screens), the kind and its fields,
// separated by spaces or tabs. Frames never go backwards; events of one
// frame keep their order; nothing follows an "end". Anything else is
// refused with the file name and the line number, and nothing of the file
// is used.
//
// Frames count only the frames in which the screens take their input (a
// frame spent waiting for resources to finish does not count), so a replay
// does not depend on how long a load took.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell {

enum class ReplayKind { Move, Press, Release, KeyDown, KeyUp, Character, End };

struct ReplayEvent {
    long frame = 1;
    ReplayKind kind = ReplayKind::Move;
    // Move: x, y in design-screen pixels. Press / Release: the button in a
    // (0 left, 1 right). KeyDown / KeyUp: the virtual-key code in a.
    // Character: the UTF-16 unit in a. End: nothing.
    int a = 0;
    int b = 0;

    bool operator==(const ReplayEvent&) const = default;
};

inline constexpr std::string_view kReplayHeader = "tarbell-replay 1";

// The kind's word in the file ("move", "press", ...).
std::string_view ReplayKindName(ReplayKind kind);

// Reads a whole replay. name is what errors call the text (the file name).
// Bad text throws kesto::GluckBadResource("tarbell::ParseReplay",
// "line N: why", name).
std::vector<ReplayEvent> ParseReplay(std::string_view text, const std::string& name);
// The same from a file on disk; an unreadable file throws
// GluckBadResource("tarbell::ReadReplayFile", "cannot read the file", path).
std::vector<ReplayEvent> ReadReplayFile(const std::string& path);

// One event's line, without the newline.
std::string FormatReplayEvent(const ReplayEvent& event);

// Writes a replay as the game goes. The header is written on opening; every
// event goes out with its line, flushed at the end of each frame, so a game
// that ends abruptly keeps what it recorded.
class ReplayWriter {
public:
    // Throws GluckBadResource("tarbell::ReplayWriter", "cannot write the
    // file", path) when the file cannot be created.
    explicit ReplayWriter(const std::string& path);
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    void Write(const ReplayEvent& event);
    void Flush();
    long Written() const { return written_; }

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    long written_ = 0;
};

} // namespace tarbell
