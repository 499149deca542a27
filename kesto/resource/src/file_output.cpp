// Writing, deleting and listing files on normalised paths.

#include "kesto/resource/file_output.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kesto::resource {
namespace {

// Takes everything before the last slash. A file at the root gives "/", and a bare name gives
// empty, which callers treat as the current folder.
std::string parent_folder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Does nothing when no error string was given. Otherwise the text names the path, the failed step
// and strerror of err.
void set_error(std::string* error, const std::string& path, const char* what, int err) {
    if (error)
        *error = "cannot write \"" + path + "\": " + what + ": " + std::strerror(err);
}

// Writes the whole buffer to a descriptor, retrying short writes.
bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // An interrupted write is retried. Any other error returns false and can leave part of
            // the data in the file.
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool create_folders(const std::string& folder) {
    if (folder.empty())
        return true;
    // Top down: each level must exist before the one below it can be made.
    for (std::size_t at = folder.find('/', 1); ; at = folder.find('/', at + 1)) {
        std::string part = folder.substr(0, at);
        // EEXIST is accepted at every level, even when the name is a plain file. The final
        // is_folder check then reports false.
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            break;
    }
    return is_folder(folder);
}

FilePtr open_file(const FilesystemString& path, const char* mode) {
    // Only write modes create folders, and their result is ignored. If the folder is still
    // missing, fopen fails and nullptr is returned.
    if (mode && mode[0] == 'w')
        create_folders(parent_folder(path.str()));
    return FilePtr(std::fopen(path.c_str(), mode));
}

bool atomic_write(const FilesystemString& path, std::span<const std::uint8_t> bytes,
                  std::string* error) {
    const std::string& target = path.str();
    std::string folder = parent_folder(target);
    if (!create_folders(folder)) {
        // ENOTDIR is reported when errno is zero.
        set_error(error, target, "cannot create its folder", errno ? errno : ENOTDIR);
        return false;
    }
    // A unique name beside the target, so the rename stays on one file system.
    static std::atomic<unsigned> serial{0};
    // The process id plus a per-process counter keeps writers from sharing a name, such as
    // "save.dat.tmp-1234-0". O_EXCL makes any clash fail instead of overwriting.
    std::string temp = target + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(serial.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        set_error(error, target, "cannot create a temporary file", errno);
        return false;
    }
    // step stays null while all goes well. The first failing step is recorded, and the later steps
    // are skipped.
    const char* step = nullptr;
    if (!write_all(fd, bytes.data(), bytes.size()))
        step = "write failed";
    else if (::fsync(fd) != 0)
        step = "sync failed";
    // errno is captured before close can change it. Close's error replaces it only when nothing
    // failed earlier.
    int err = errno;
    if (::close(fd) != 0 && !step) {
        step = "close failed";
        err = errno;
    }
    // Renaming only after a successful sync means the target name never points at unsynced data.
    if (!step && ::rename(temp.c_str(), target.c_str()) != 0) {
        step = "rename failed";
        err = errno;
    }
    if (step) {
        ::unlink(temp.c_str());
        set_error(error, target, step, err);
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool atomic_write(const FilesystemString& path, std::string_view text, std::string* error) {
    return atomic_write(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

bool delete_file(const FilesystemString& path) { return ::unlink(path.c_str()) == 0; }

std::vector<FolderEntry> list_folder(const FilesystemString& folder, std::string_view pattern) {
    std::vector<FolderEntry> out;
    // An empty folder name means the current folder. A folder that cannot be opened gives an empty
    // list.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return out;
    std::string pat(pattern);
    while (const dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        // Patterns ignore case: "*.DAT" and "*.dat" find the same files.
        if (::fnmatch(pat.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            continue;
        // Some file systems report DT_UNKNOWN, and links must be followed, so stat decides. A link
        // to a folder counts as a folder.
        bool sub = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK)
            sub = is_folder(folder.str() + "/" + name);
        out.push_back({name, sub});
    }
    ::closedir(dir);
    // Names are compared byte by byte, so "B" sorts before "a".
    std::sort(out.begin(), out.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return out;
}

} // namespace kesto::resource
