// The folder source and the file stream it returns.

#include "kesto/resource/resource.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace kesto::resource {
namespace {

// Owns the FILE handle and closes it on destruction. The size is measured once at construction by
// seeking to the end. If that seek fails, or ftell reports zero or an error, size_ stays 0, so
// skip and seek then pin the stream at position 0.
class FileResource : public Resource {
public:
    FileResource(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {
        if (std::fseek(file_, 0, SEEK_END) == 0) {
            long end = std::ftell(file_);
            size_ = end > 0 ? static_cast<std::size_t>(end) : 0;
        }
        std::fseek(file_, 0, SEEK_SET);
    }
    ~FileResource() override { std::fclose(file_); }

    std::size_t read(void* buffer, std::size_t count) override {
        return std::fread(buffer, 1, count, file_);
    }
    std::size_t skip(std::size_t count) override {
        std::size_t at = tell();
        // Moves at most the bytes left before size_. For example, at position 10 of a 16-byte
        // file, skip(100) moves 6 and returns 6. At or past the end it moves nothing and returns
        // 0.
        std::size_t n = at >= size_ ? 0 : std::min(count, size_ - at);
        seek(at + n);
        return n;
    }
    bool is_valid() const override { return true; }
    std::size_t get_size() const override { return size_; }
    std::size_t tell() const override {
        long at = std::ftell(file_);
        return at > 0 ? static_cast<std::size_t>(at) : 0;
    }
    void seek(std::size_t position) override {
        // Positions beyond the measured size are clamped to size_, so a seek never goes past the
        // end.
        std::fseek(file_, static_cast<long>(std::min(position, size_)), SEEK_SET);
    }
    const std::string& name() const override { return name_; }

private:
    std::FILE* file_;
    std::size_t size_ = 0;
    std::string name_;
};

class FolderSource : public Source {
public:
    explicit FolderSource(std::string folder) : folder_(std::move(folder)) {}

    std::unique_ptr<Resource> open(const FilesystemString& name) override {
        // The name is normalised already; the folder keeps its case.
        FilesystemString path = FilesystemString(folder_, false) + "/" + name.str();
        // Binary mode, so the bytes read are exactly the file's bytes with no newline translation.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return nullptr;
        // fopen succeeds on a folder here; only files are resources.
        struct stat st {};
        // fstat on the already opened descriptor checks the very file that was opened, not
        // whatever the path names a moment later.
        if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fclose(f);
            return nullptr;
        }
        // From here the FileResource owns f; every failing path above closes it itself.
        return std::make_unique<FileResource>(f, name.str());
    }

private:
    std::string folder_;
};

} // namespace

std::unique_ptr<Source> make_folder_source(const FilesystemString& folder) {
    return std::make_unique<FolderSource>(folder.str());
}

} // namespace kesto::resource
