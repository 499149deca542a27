// Path normalisation and the process-wide macro table.
//
// The table lives while any FilesystemString lives. One mutex guards the
// live count, the table pointer and the program-path override; each path
// takes a shared snapshot of the table for its own normalisation, so a
// rebuild on another thread never changes a table that is being read.

#include "kesto/resource/filesystem_string.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace kesto {
namespace {

using Table = std::map<std::string, std::string>;

struct MacroState {
    std::mutex lock;
    long live = 0;
    std::shared_ptr<const Table> table;
    std::string program_override;
};

// Never destroyed: paths held by static objects may outlive every other
// static, and their destructors still need the lock.
MacroState& state() {
    static MacroState* s = new MacroState;
    return *s;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

void fix_separators_and_case(std::string& s, bool lowercase) {
    for (char& c : s) {
        if (c == '\\')
            c = '/';
        else if (lowercase)
            c = ascii_lower(c);
    }
}

// Steps 3 and 4: one leading macro, then the slash runs.
std::string expand_and_collapse(std::string s, const Table& macros) {
    for (const auto& [key, value] : macros) {
        if (s.compare(0, key.size(), key) == 0) {
            s.replace(0, key.size(), value);
            break;
        }
    }
    if (s.size() < 3)
        return s;
    std::string out;
    out.reserve(s.size());
    out.push_back(s[0]);
    for (std::size_t i = 1; i < s.size(); ++i) {
        // The first character never merges with the second, so a leading
        // "//" (a network path) survives.
        if (s[i] == '/' && i >= 2 && out.back() == '/')
            continue;
        out.push_back(s[i]);
    }
    return out;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string home_folder() {
    std::string home = env("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

std::string data_home() {
    std::string x = env("XDG_DATA_HOME");
    if (!x.empty() && x[0] == '/')
        return x;
    std::string home = home_folder();
    return home.empty() ? std::string() : home + "/.local/share";
}

// XDG_DESKTOP_DIR from user-dirs.dirs, else ~/Desktop.
std::string desktop_folder() {
    std::string config = env("XDG_CONFIG_HOME");
    std::string home = home_folder();
    if (config.empty() || config[0] != '/')
        config = home + "/.config";
    std::ifstream f(config + "/user-dirs.dirs");
    for (std::string line; std::getline(f, line);) {
        const std::string key = "XDG_DESKTOP_DIR=";
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        if (v.compare(0, 5, "$HOME") == 0)
            v = home + v.substr(5);
        if (!v.empty() && v[0] == '/')
            return v;
    }
    return home.empty() ? std::string() : home + "/Desktop";
}

std::string program_path(const std::string& override_path) {
    if (!override_path.empty())
        return override_path;
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

// Replacement values are normalised without lower-casing: on this platform a
// folder such as "/home/Ann" is a different folder from "/home/ann".
std::string clean(std::string value) {
    fix_separators_and_case(value, false);
    return expand_and_collapse(std::move(value), Table{});
}

std::shared_ptr<const Table> build_table(const std::string& override_path) {
    auto t = std::make_shared<Table>();
    std::string self = clean(program_path(override_path));
    std::size_t slash = self.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? self : self.substr(slash + 1);
    std::size_t dot = file.rfind('.');
    std::string data = data_home();
    std::string applications = data.empty() ? std::string() : data + "/applications/";

    (*t)["%app_path%"] = folder;
    (*t)["%app_name%"] = dot == std::string::npos ? std::string() : file.substr(0, dot);
    (*t)["%system_path%"] = "/usr/lib/";
    (*t)["%windows_path%"] = "/usr/";
    (*t)["%desktop_path%"] = clean(desktop_folder());
    (*t)["%fonts_path%"] = "/usr/share/fonts/";
    (*t)["%start_menu_path%"] = clean(applications);
    (*t)["%start_menu_programs_path%"] = clean(applications);
    (*t)["%common_desktop_path%"] = "";
    (*t)["%common_start_menu_path%"] = "/usr/share/applications/";
    (*t)["%common_start_menu_programs_path%"] = "/usr/share/applications/";
    (*t)["%local_appdata%"] = clean(data);
    return t;
}

// Registers one more live path and returns the table it normalises with.
std::shared_ptr<const Table> acquire() {
    MacroState& s = state();
    std::lock_guard guard(s.lock);
    if (s.live++ == 0 || !s.table)
        s.table = build_table(s.program_override);
    return s.table;
}

void release() {
    MacroState& s = state();
    std::lock_guard guard(s.lock);
    if (--s.live == 0)
        s.table.reset();
}

} // namespace

std::string normalise_path(std::string_view text, bool lowercase, const Table& macros) {
    std::string s(text);
    fix_separators_and_case(s, lowercase);
    return expand_and_collapse(std::move(s), macros);
}

FilesystemString::FilesystemString() { acquire(); }

FilesystemString::FilesystemString(std::string_view text, bool lowercase) : lowercase_(lowercase) {
    auto table = acquire();
    text_ = normalise_path(text, lowercase, *table);
}

FilesystemString::FilesystemString(const FilesystemString& other)
    : text_(other.text_), lowercase_(other.lowercase_) {
    acquire();
}

FilesystemString::FilesystemString(FilesystemString&& other) noexcept
    : text_(std::move(other.text_)), lowercase_(other.lowercase_) {
    acquire();
}

FilesystemString& FilesystemString::operator=(const FilesystemString& other) = default;
FilesystemString& FilesystemString::operator=(FilesystemString&& other) noexcept = default;

FilesystemString::~FilesystemString() { release(); }

FilesystemString FilesystemString::operator+(std::string_view tail) const {
    FilesystemString result(*this);
    result += tail;
    return result;
}

FilesystemString& FilesystemString::operator+=(std::string_view tail) {
    if (text_.empty()) {
        *this = FilesystemString(tail, lowercase_);
        return *this;
    }
    // Only the appended text is lower-cased: the front may hold a macro's
    // value, whose case is kept.
    std::string added(tail);
    fix_separators_and_case(added, lowercase_);
    auto table = acquire();
    text_ = expand_and_collapse(text_ + added, *table);
    release();
    return *this;
}

std::string FilesystemString::macro_value(std::string_view macro) {
    auto table = macro_table();
    auto it = table.find(std::string(macro));
    return it == table.end() ? std::string() : it->second;
}

std::map<std::string, std::string> FilesystemString::macro_table() {
    MacroState& s = state();
    std::lock_guard guard(s.lock);
    if (s.table)
        return *s.table;
    return *build_table(s.program_override);
}

void FilesystemString::set_program_path(std::string path) {
    MacroState& s = state();
    std::lock_guard guard(s.lock);
    s.program_override = std::move(path);
}

void FilesystemString::rebuild_macro_table() {
    MacroState& s = state();
    std::lock_guard guard(s.lock);
    if (s.live > 0)
        s.table = build_table(s.program_override);
}

} // namespace kesto
