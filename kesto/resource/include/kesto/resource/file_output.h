#pragma once
// Writing files: plain streams on normalised paths, the atomic writer every
// saved file goes through, deletion and folder listing.

#include "kesto/resource/filesystem_string.h"

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kesto::resource {

struct FileCloser {
    void operator()(std::FILE* f) const noexcept {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file with a C mode: "wb" creates every missing folder along the
// path first (top down); "ab" appends; "rb" reads. nullptr on failure.
FilePtr open_file(const FilesystemString& path, const char* mode);

// Creates the folder and every missing one above it. True when it exists.
bool create_folders(const std::string& folder);

// Writes the bytes to a temporary file in the same folder (creating missing
// folders), flushes and syncs it, then renames it over the target, so the
// target holds either its old or its new content, never a mixture. Returns
// false and leaves the old file untouched on any failure; error (when given)
// then says what failed, naming the path.
bool atomic_write(const FilesystemString& path, std::span<const std::uint8_t> bytes,
                  std::string* error = nullptr);
bool atomic_write(const FilesystemString& path, std::string_view text,
                  std::string* error = nullptr);

bool delete_file(const FilesystemString& path);

struct FolderEntry {
    std::string name; // the entry's name, without the folder
    bool is_folder = false;
};
// Entries of a folder whose names match a shell wildcard ("*.dat",
// "profile?.dat"), case-insensitively; "." and ".." are skipped. Sorted by
// name so callers see a stable order. Empty when the folder does not exist.
std::vector<FolderEntry> list_folder(const FilesystemString& folder,
                                     std::string_view pattern = "*");

} // namespace kesto::resource
