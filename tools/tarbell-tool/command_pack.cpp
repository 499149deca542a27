// tarbell-tool pack: builds data.pak from a folder.
//
// The archive is reproducible: members in byte order of their names, one
// fixed date and time, fixed attributes, deflate at one fixed level, and no
// extra fields, so packing the same folder twice gives the same bytes. Names
// must be lowercase because the game lowers every name it looks up and the
// archive matches names exactly.

#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace fs = std::filesystem;

namespace tarbell::tool {
namespace {

constexpr zip_uint16_t kDosTime = 0;          // 00:00:00
constexpr zip_uint16_t kDosDate = (1 << 5) | 1; // 1980-01-01
constexpr zip_uint32_t kFileMode = 0100644;

struct Entry {
    std::string member; // relative name with "/" separators
    fs::path path;
};

bool has_capital(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Every regular file below root, sorted by member name. Fails (with a line
// on stderr) on a name the game could never look up.
bool collect(const fs::path& root, const fs::path& skip, std::vector<Entry>& out) {
    std::error_code ec;
    fs::recursive_directory_iterator it(root, ec), end;
    if (ec) {
        std::fprintf(stderr, "tarbell-tool pack: cannot read folder \"%s\": %s\n",
                     root.c_str(), ec.message().c_str());
        return false;
    }
    bool ok = true;
    for (; it != end; it.increment(ec)) {
        if (ec) {
            std::fprintf(stderr, "tarbell-tool pack: cannot read below \"%s\": %s\n",
                         root.c_str(), ec.message().c_str());
            return false;
        }
        if (!it->is_regular_file(ec))
            continue;
        if (fs::equivalent(it->path(), skip, ec))
            continue;
        std::string member = it->path().lexically_relative(root).generic_string();
        if (has_capital(member)) {
            std::fprintf(stderr,
                         "tarbell-tool pack: \"%s\" has an upper-case letter; the game looks "
                         "names up in lowercase only\n",
                         it->path().c_str());
            ok = false;
            continue;
        }
        out.push_back({member, it->path()});
    }
    std::sort(out.begin(), out.end(),
              [](const Entry& a, const Entry& b) { return a.member < b.member; });
    return ok;
}

// libzip writes nothing for an archive without members; an empty folder
// still gives a valid, empty archive (just the end-of-directory record).
bool write_empty(const std::string& path) {
    static const unsigned char eocd[22] = {0x50, 0x4b, 0x05, 0x06};
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(eocd, 1, sizeof eocd, f) == sizeof eocd;
    return std::fclose(f) == 0 && ok;
}

bool write_archive(const std::string& temp, const std::vector<Entry>& entries) {
    if (entries.empty())
        return write_empty(temp);
    int error = 0;
    zip_t* z = zip_open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        std::fprintf(stderr, "tarbell-tool pack: cannot create \"%s\": %s\n", temp.c_str(),
                     zip_error_strerror(&e));
        zip_error_fini(&e);
        return false;
    }
    for (const Entry& entry : entries) {
        zip_source_t* src = zip_source_file(z, entry.path.c_str(), 0, -1);
        zip_int64_t index = src ? zip_file_add(z, entry.member.c_str(), src, ZIP_FL_ENC_UTF_8)
                                : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            std::fprintf(stderr, "tarbell-tool pack: cannot add \"%s\": %s\n",
                         entry.path.c_str(), zip_strerror(z));
            zip_discard(z);
            return false;
        }
        auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(z, i, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_dostime(z, i, kDosTime, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, kFileMode << 16) != 0) {
            std::fprintf(stderr, "tarbell-tool pack: cannot set up \"%s\": %s\n",
                         entry.member.c_str(), zip_strerror(z));
            zip_discard(z);
            return false;
        }
    }
    if (zip_close(z) != 0) {
        std::fprintf(stderr, "tarbell-tool pack: cannot write \"%s\": %s\n", temp.c_str(),
                     zip_strerror(z));
        zip_discard(z);
        return false;
    }
    return true;
}

int run(std::span<char*> args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tarbell-tool pack DIR OUT.pak\n");
        return 2;
    }
    fs::path root = args[0];
    fs::path out = args[1];
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        std::fprintf(stderr, "tarbell-tool pack: \"%s\" is not a folder\n", root.c_str());
        return 1;
    }
    std::vector<Entry> entries;
    if (!collect(root, out, entries))
        return 1;
    // Built beside the output and renamed at the end, so a failed run
    // leaves no half-written archive and an old one stays as it was.
    std::string temp = out.string() + ".tmp-" + std::to_string(::getpid());
    fs::remove(temp, ec);
    if (!write_archive(temp, entries)) {
        fs::remove(temp, ec);
        return 1;
    }
    fs::rename(temp, out, ec);
    if (ec) {
        std::fprintf(stderr, "tarbell-tool pack: cannot write \"%s\": %s\n", out.c_str(),
                     ec.message().c_str());
        fs::remove(temp, ec);
        return 1;
    }
    return 0;
}

const Registration registration({
    .name = "pack",
    .usage = "DIR OUT.pak",
    .summary = "pack every file below DIR into a reproducible data archive",
    .run = run,
});

} // namespace
} // namespace tarbell::tool
