/*
 * Test helpers for scratch folders, log capture and path redirection. TempDir keeps choosing a
 * random name under the system temporary folder until it creates a folder that did not exist, and
 * removes that whole tree when destroyed. LogCapture shares its text buffer with the sink lambda
 * it registers, and creates the process log only when none exists. PathScope points XDG_DATA_HOME
 * and the program path at the given folders and rebuilds the macro table and resource manager; its
 * destructor restores the variable or unsets it, and resets both.
 */
#include "test_support.h"

#include "kesto/resource/filesystem_string.h"
#include "kesto/resource/resource.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

namespace tarbell::test {

TempDir::TempDir() {
    std::random_device rd;
    // create_directory returns false when the folder already exists, so a name collision just
    // draws two new random numbers.
    for (;;) {
        auto p = std::filesystem::temp_directory_path() /
                 ("tarbell-test-" + std::to_string(rd()) + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            break;
        }
    }
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(std::string_view relative, std::string_view bytes) const {
    auto p = path_ / std::filesystem::path(std::string(relative));
    // Lets a relative path like "a/b/c.txt" create its missing subfolders first.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

LogCapture::LogCapture() : text_(std::make_shared<std::string>()) {
    if (!kesto::logs::log_exists())
        creator_ = std::make_unique<kesto::logs::LogCreator>();
    // The lambda holds its own shared_ptr, so the sink and this object append to and read the same
    // string.
    auto text = text_;
    sink_ = kesto::logs::log().add_sink([text](std::string_view s) { text->append(s); });
}

// The body runs before creator_ is destroyed, so the sink is removed while a log created here
// still exists.
LogCapture::~LogCapture() {
    kesto::logs::log().remove_sink(sink_);
}

std::string LogCapture::text() const { return *text_; }

std::vector<std::string> LogCapture::lines() const {
    std::vector<std::string> out;
    std::istringstream s(*text_);
    // getline drops each newline; a last message without a trailing newline still yields a line,
    // and empty text yields no lines.
    for (std::string line; std::getline(s, line);)
        out.push_back(line);
    return out;
}

void LogCapture::clear() { text_->clear(); }

PathScope::PathScope(const std::filesystem::path& app_folder,
                     const std::filesystem::path& data_home) {
    // had_xdg_ separates an unset variable from one set to an empty string, so the destructor can
    // restore the exact state.
    if (const char* x = std::getenv("XDG_DATA_HOME")) {
        had_xdg_ = true;
        old_xdg_ = x;
    }
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    kesto::FilesystemString::set_program_path((app_folder / "tarbell").string());
    kesto::FilesystemString::rebuild_macro_table();
    // The manager's sources resolve "%app_path%" when they are built.
    kesto::resource::install_manager_factory(kesto::resource::default_manager);
}

PathScope::~PathScope() {
    if (had_xdg_)
        ::setenv("XDG_DATA_HOME", old_xdg_.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    // An empty program path is passed on exit, and the rebuild then drops the redirected
    // "%app_path%".
    kesto::FilesystemString::set_program_path({});
    kesto::FilesystemString::rebuild_macro_table();
    kesto::resource::install_manager_factory(kesto::resource::default_manager);
}

std::filesystem::path test_data() {
    // The environment variable wins over the build-time folder.
    if (const char* d = std::getenv("TARBELL_TEST_DATA"))
        return d;
    return TARBELL_TEST_DATA_DIR;
}

} // namespace tarbell::test
