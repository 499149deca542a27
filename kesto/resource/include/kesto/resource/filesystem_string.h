#pragma once
// Normalised paths with one leading macro.
//
// Every file the program reads or writes is named by a FilesystemString.
// Construction normalises the text:
//   1. every "\" becomes "/";
//   2. with the lowercase flag, the caller's text is lower-cased (ASCII);
//   3. the first macro of the table (in key order) that is a prefix of the
//      text is replaced by its value; at most one, and only at the start;
//   4. a text of three characters or more has every run of "/" collapsed to
//      one, except that a leading "//" stays.
// Macro values keep their case: a folder such as "/home/Ann" must survive.
//
// The macro table is built when the first FilesystemString comes to life and
// dropped with the last one (a thread-safe count); tests can point the XDG
// variables at temporary folders and get a fresh table.
//
// Macros on Linux: %app_path% (folder of the running program, ending in "/"),
// %app_name% (its file name up to the last "."), %local_appdata%
// ($XDG_DATA_HOME or ~/.local/share), %desktop_path%, %fonts_path%,
// %start_menu_path%, %start_menu_programs_path%, %common_desktop_path%,
// %common_start_menu_path%, %common_start_menu_programs_path%,
// %system_path%, %windows_path% (their nearest Linux equivalents).

#include <map>
#include <string>
#include <string_view>

namespace kesto {

class FilesystemString {
public:
    FilesystemString();
    FilesystemString(std::string_view text, bool lowercase = true);
    FilesystemString(const char* text, bool lowercase = true)
        : FilesystemString(std::string_view(text), lowercase) {}
    FilesystemString(const std::string& text, bool lowercase = true)
        : FilesystemString(std::string_view(text), lowercase) {}
    FilesystemString(const FilesystemString& other);
    FilesystemString(FilesystemString&& other) noexcept;
    FilesystemString& operator=(const FilesystemString& other);
    FilesystemString& operator=(FilesystemString&& other) noexcept;
    ~FilesystemString();

    // Appends the text and normalises the whole again (with this path's flag).
    FilesystemString operator+(std::string_view tail) const;
    FilesystemString& operator+=(std::string_view tail);

    const std::string& str() const noexcept { return text_; }
    const char* c_str() const noexcept { return text_.c_str(); }
    bool lowercase() const noexcept { return lowercase_; }
    bool empty() const noexcept { return text_.empty(); }

    friend bool operator==(const FilesystemString& a, const FilesystemString& b) {
        return a.text_ == b.text_;
    }

    // The value of one macro (with its "%" signs), or "" when unknown. Builds
    // the table for the duration of the call when no path is alive.
    static std::string macro_value(std::string_view macro);
    // The whole table, in key order.
    static std::map<std::string, std::string> macro_table();

    // Overrides the program path used for %app_path% and %app_name% (tests and
    // tools that stand for the game's folder). Empty restores /proc/self/exe.
    // Takes effect the next time the table is built; call it while no
    // FilesystemString is alive, or call rebuild_macro_table() after it.
    static void set_program_path(std::string path);
    // Rebuilds the table now from the environment (tests).
    static void rebuild_macro_table();

private:
    std::string text_;
    bool lowercase_ = true;
};

// The normalisation alone, with an explicit table (pure; used by the class).
std::string normalise_path(std::string_view text, bool lowercase,
                           const std::map<std::string, std::string>& macros);

} // namespace kesto
