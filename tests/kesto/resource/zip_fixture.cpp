/*
 * Writes a zip archive with libzip for the archive tests. Each Member is added under its UTF-8
 * name in order, stored or deflated by its flag. Opening, adding or closing failures fail the
 * current test through gtest assertions, which return from this function only.
 */
#include "zip_fixture.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace tarbell::test {

void write_zip(const std::filesystem::path& path, const std::vector<Member>& members) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr) << path;
    for (const Member& m : members) {
        // With the free flag 0, the buffer source does not take the bytes. They stay owned by
        // members, which outlives zip_close, where the archive is actually written.
        zip_source_t* src = zip_source_buffer(z, m.bytes.data(), m.bytes.size(), 0);
        zip_int64_t index = zip_file_add(z, m.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << m.name;
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index),
                                 m.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // zip_close writes the archive and, on success, frees z.
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

} // namespace tarbell::test
