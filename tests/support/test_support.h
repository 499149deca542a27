#pragma once
// Helpers shared by the test suites: a scratch folder, a log that records
// what was written, and a scope that points the program path (and so
// "%app_path%") and the XDG folders somewhere else.

#include "kesto/logs/log.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Writes a file below the folder (creating folders) and returns its path.
    std::filesystem::path write(std::string_view relative, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);

// Creates the process log (when none exists) and records every message.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // All messages so far, concatenated.
    std::string text() const;
    // The messages split into lines.
    std::vector<std::string> lines() const;
    void clear();

private:
    std::unique_ptr<kesto::logs::LogCreator> creator_;
    int sink_ = -1;
    std::shared_ptr<std::string> text_;
};

// Makes "%app_path%" a given folder and "%local_appdata%" another for the
// scope's life, then restores both; the resource manager is rebuilt (with the
// engine's default folder source) on entry and on exit.
class PathScope {
public:
    PathScope(const std::filesystem::path& app_folder, const std::filesystem::path& data_home);
    ~PathScope();

private:
    std::string old_xdg_;
    bool had_xdg_ = false;
};

// The source tree's tests/data folder (TARBELL_TEST_DATA in the environment overrides it).
std::filesystem::path test_data();

} // namespace tarbell::test
