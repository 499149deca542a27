// Reads arbitrary bytes as data.pak: every member the archive lists is
// looked up through the archive source, which must neither crash nor hand
// out a member that did not read whole.

#include "kesto/resource/resource.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <zip.h>

namespace {

std::string scratch_path() {
    char name[] = "/tmp/fuzz-archive-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd >= 0)
        ::close(fd);
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = scratch_path();
    // Keeps the path macro table alive between inputs instead of rebuilding
    // it for every one.
    static const kesto::FilesystemString keep_table;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // The member list comes from a separate handle, as a data author's view
    // of the archive; the source under test opens its own.
    std::vector<std::string> names;
    if (zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, nullptr)) {
        zip_int64_t n = zip_get_num_entries(z, 0);
        for (zip_int64_t i = 0; i < n && i < 256; ++i)
            if (const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0))
                names.emplace_back(name);
        zip_discard(z);
    }
    names.emplace_back("data/absent.xml");
    auto source = kesto::resource::make_archive_source(kesto::FilesystemString(path, false));
    for (const std::string& name : names) {
        auto r = source->open(kesto::FilesystemString(name, false));
        if (!r)
            continue;
        std::vector<std::uint8_t> bytes = kesto::resource::read_all(*r);
        if (bytes.size() != r->get_size())
            __builtin_trap();
    }
    return 0;
}
