// The archive source: members of one zip file, read whole into memory.
//
// The archive is opened once; every lookup and member read runs under the
// source's lock because a libzip archive handle is not safe to share between
// threads, and the background loader reads from it too.

#include "kesto/logs/log.h"
#include "kesto/resource/resource.h"

#include <algorithm>
#include <mutex>
#include <zip.h>

namespace kesto::resource {
namespace {

struct ArchiveCloser {
    void operator()(zip_t* z) const noexcept { zip_discard(z); }
};
struct MemberCloser {
    void operator()(zip_file_t* f) const noexcept { zip_fclose(f); }
};

// A stated size is only a claim of the archive; memory grows with what
// actually arrives, so a damaged header cannot ask for gigabytes up front.
constexpr zip_uint64_t kReserveLimit = 4u << 20;

class ArchiveSource : public Source {
public:
    explicit ArchiveSource(std::string path) : path_(std::move(path)) {
        int error = 0;
        archive_.reset(zip_open(path_.c_str(), 0, &error));
    }

    std::unique_ptr<Resource> open(const FilesystemString& name) override {
        if (!archive_)
            return nullptr;
        std::string member = name.str();
        if (!member.empty() && member[0] == '/')
            member.erase(0, 1);
        std::lock_guard guard(lock_);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(archive_.get(), member.c_str(), ZIP_FL_UNCHANGED, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE))
            return nullptr;
        std::unique_ptr<zip_file_t, MemberCloser> file(
            zip_fopen(archive_.get(), member.c_str(), ZIP_FL_UNCHANGED));
        if (!file) {
            report(member, "cannot be opened", 0, st.size);
            return nullptr;
        }
        std::vector<std::uint8_t> bytes;
        bytes.reserve(static_cast<std::size_t>(std::min(st.size, kReserveLimit)));
        std::uint8_t chunk[65536];
        while (bytes.size() < st.size) {
            zip_uint64_t want = std::min<zip_uint64_t>(sizeof chunk, st.size - bytes.size());
            zip_int64_t got = zip_fread(file.get(), chunk, want);
            if (got <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        if (bytes.size() < st.size) {
            report(member, "is damaged or short", bytes.size(), st.size);
            return nullptr;
        }
        // The checksum is verified when the end of the data is read; a
        // member that stops exactly at its stated size has not reached it.
        std::uint8_t probe;
        if (zip_fread(file.get(), &probe, 1) < 0) {
            report(member, "fails its checksum", bytes.size(), st.size);
            return nullptr;
        }
        return std::make_unique<MemoryResource>(std::move(bytes), name.str());
    }

private:
    void report(const std::string& member, const char* what, std::size_t got,
                zip_uint64_t size) const {
        logs::log_if_exists("kesto::resource: archive \"" + path_ + "\": member \"" + member +
                            "\" " + what + " (read " + std::to_string(got) + " of " +
                            std::to_string(size) + " bytes)\n");
    }

    std::string path_;
    std::mutex lock_;
    std::unique_ptr<zip_t, ArchiveCloser> archive_;
};

} // namespace

std::unique_ptr<Source> make_archive_source(const FilesystemString& archive_path) {
    return std::make_unique<ArchiveSource>(archive_path.str());
}

} // namespace kesto::resource
