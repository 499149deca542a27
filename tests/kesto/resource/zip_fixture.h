#pragma once
// Small archives written on the fly for the archive-source tests.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tarbell::test {

struct Member {
    std::string name;
    std::string bytes;
    bool compress = false;
};

// Writes a zip archive holding the members in the given order.
void write_zip(const std::filesystem::path& path, const std::vector<Member>& members);

} // namespace tarbell::test
