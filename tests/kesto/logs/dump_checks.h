/*
 * Reads a whole core file into memory, then decodes the ELF header, every program header and the
 * notes inside each PT_NOTE segment into a CoreFile. The first problem found is recorded in its
 * error field rather than thrown, and decoding stops there. The lookups on CoreFile only see what
 * read_core decoded before any such stop. list_dumps finds the dump files in a folder by their
 * names alone. gdb_backtrace shells out to gdb, and callers check have_gdb first.
 */
#pragma once
// Checks on the crash handler's output shared by the test suites: a small
// reader for its core files (header, program headers, notes), the dump files
// of a folder, and gdb's view of a dump.

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tarbell::test {

// One decoded note: name has its terminating NUL dropped, and desc holds the descriptor bytes
// without their padding.
struct CoreNote {
    std::uint32_t type = 0;
    std::string name;
    std::string desc;
};

// bytes is the entire file; segments and notes are copies decoded from it, and after an error they
// hold whatever was decoded before the failure.
struct CoreFile {
    std::string bytes;
    Elf64_Ehdr header {};
    std::vector<Elf64_Phdr> segments;
    std::vector<CoreNote> notes;
    std::string error; // empty when the file parsed

    // Returns the first note of the given type, or null; the pointer stays valid only while notes
    // is not changed.
    const CoreNote* note(std::uint32_t type) const {
        for (const auto& n : notes)
            if (n.type == type)
                return &n;
        return nullptr;
    }
    // Pointers into segments in file order; they must not outlive this CoreFile or any change to
    // segments.
    std::vector<const Elf64_Phdr*> loads() const {
        std::vector<const Elf64_Phdr*> out;
        for (const auto& s : segments)
            if (s.p_type == PT_LOAD)
                out.push_back(&s);
        return out;
    }
    // The bytes of memory at address, if a PT_LOAD holds them.
    std::optional<std::string> memory(std::uint64_t address, std::size_t size) const {
        // Only the file-backed part (p_filesz) counts, so memory that lies only in p_memsz is not
        // found. The last test guards against a segment whose offset runs past the bytes read. For
        // example, a load at 0x1000 with p_filesz 0x2000 serves address 0x2ff0 with size 16, but
        // not with size 32.
        for (const auto* s : loads())
            if (address >= s->p_vaddr && address + size <= s->p_vaddr + s->p_filesz &&
                s->p_offset + (address - s->p_vaddr) + size <= bytes.size())
                return bytes.substr(s->p_offset + (address - s->p_vaddr), size);
        return std::nullopt;
    }
};

inline CoreFile read_core(const std::filesystem::path& path) {
    CoreFile core;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Opening with ate puts the position at the end, so tellg gives the size. A failed open gives
    // -1, which is clamped to 0, so the file counts as empty and fails the header check.
    core.bytes.resize(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(core.bytes.data(), static_cast<std::streamsize>(core.bytes.size()));
    const std::string& b = core.bytes;
    if (b.size() < sizeof(Elf64_Ehdr)) {
        core.error = "shorter than an ELF header";
        return core;
    }
    std::memcpy(&core.header, b.data(), sizeof core.header);
    // Only the four magic bytes are checked here; class, type and machine are left to the callers.
    if (std::memcmp(core.header.e_ident, ELFMAG, SELFMAG) != 0) {
        core.error = "no ELF magic";
        return core;
    }
    for (std::size_t i = 0; i < core.header.e_phnum; ++i) {
        // Offsets come from the file itself, so each 56-byte program header is bounds-checked
        // before it is copied. For example, e_phoff 64 and i 2 read bytes 176 to 232.
        const std::size_t at = core.header.e_phoff + i * sizeof(Elf64_Phdr);
        if (at + sizeof(Elf64_Phdr) > b.size()) {
            core.error = "program header " + std::to_string(i) + " past the end";
            return core;
        }
        Elf64_Phdr ph;
        std::memcpy(&ph, b.data() + at, sizeof ph);
        core.segments.push_back(ph);
    }
    for (const auto& s : core.segments) {
        if (s.p_type != PT_NOTE)
            continue;
        std::size_t at = s.p_offset;
        const std::size_t end = s.p_offset + s.p_filesz;
        // The whole note segment must lie inside the file before any note in it is read.
        if (end > b.size()) {
            core.error = "note segment past the end";
            return core;
        }
        // Note names and descriptors are padded to four bytes: a name size of 5 ("CORE" plus its
        // NUL) rounds to 8.
        auto align4 = [](std::size_t v) { return (v + 3) & ~std::size_t(3); };
        // A trailing gap shorter than a note header ends the loop without an error.
        while (at + sizeof(Elf64_Nhdr) <= end) {
            Elf64_Nhdr nh;
            std::memcpy(&nh, b.data() + at, sizeof nh);
            at += sizeof nh;
            const std::size_t desc_at = at + align4(nh.n_namesz);
            if (desc_at + nh.n_descsz > end) {
                core.error = "note past the end of its segment";
                return core;
            }
            CoreNote note;
            note.type = nh.n_type;
            // n_namesz counts the NUL, so one byte is dropped; a zero size gives an empty name.
            note.name.assign(b.data() + at, nh.n_namesz ? nh.n_namesz - 1 : 0);
            note.desc.assign(b.data() + desc_at, nh.n_descsz);
            core.notes.push_back(std::move(note));
            // The next note starts after the descriptor, rounded up to four bytes.
            at = desc_at + align4(nh.n_descsz);
        }
    }
    return core;
}

// The dump files of one kind ("minidump" or "fulldump") in a folder.
inline std::vector<std::filesystem::path> list_dumps(const std::filesystem::path& folder,
                                                     const std::string& kind) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    // A missing or unreadable folder sets ec and yields an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // rfind at position 0 is a prefix test, so a name such as minidump-231114-221320.dmp
        // matches. The list comes in directory order, not sorted.
        if (name.rfind(kind + "-", 0) == 0 && entry.path().extension() == ".dmp")
            found.push_back(entry.path());
    }
    return found;
}

// Any nonzero status from the shell counts as absent, including gdb not being found.
inline bool have_gdb() { return std::system("gdb --version > /dev/null 2>&1") == 0; }

// gdb's backtrace of a dump beside its program (stdout and stderr together).
inline std::string gdb_backtrace(const std::filesystem::path& program,
                                 const std::filesystem::path& dump) {
    // -batch runs the single bt command and exits, and -nx skips gdb's init files. 2>&1 folds
    // gdb's errors into the captured text.
    const std::string command = "gdb -batch -nx -ex bt '" + program.string() + "' '" +
                                dump.string() + "' 2>&1";
    std::string text;
    // If popen fails the result is empty; the exit status from pclose is ignored.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

} // namespace tarbell::test
