#pragma once
// Writing the process's own memory as an ELF core file from a signal handler.
//
// Everything here runs inside the crash handler, so it allocates nothing,
// takes no lock and calls only async-signal-safe functions (raw system calls
// where a sanitizer would otherwise intercept and inspect the buffers). All
// working storage is static; the module list and the auxiliary vector are
// the only things read from /proc.
//
// The result is what the kernel itself would write for a single thread on
// x86-64: an ELF header, program headers, one PT_NOTE segment (registers,
// process summary, floating-point state, signal information, auxiliary
// vector, file mappings) and PT_LOAD segments with memory. gdb opens it
// beside the program and shows the faulting thread's backtrace.

#include <csignal>
#include <cstddef>
#include <cstdint>

#include <ucontext.h>

namespace kesto::logs::detail {

// One line of /proc/self/maps (or smaps).
struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t file_offset = 0; // bytes
    std::uint64_t inode = 0;
    std::uint32_t name = 0;        // offset of the path in the name pool
    std::uint32_t name_length = 0; // 0: anonymous or a pseudo name such as "[heap]"
    bool readable = false;
    bool writable = false;
    bool executable = false;
    bool shared = false;
    bool no_dump = false; // smaps flags "dd" (asked not to be dumped), "io", "pf"
    bool pseudo = false;  // a bracketed name such as "[stack]" or "[vvar]"
};

// The mapping table, filled by read_mappings. Static storage.
struct MappingTable {
    const Mapping* mappings;
    std::size_t count;
    const char* names; // the name pool (paths are not NUL-terminated here)
};

// Parses a maps/smaps file into the static table; false when it cannot be read.
// A table that does not hold every line keeps the first ones.
bool read_mappings(const char* proc_path);
MappingTable mapping_table();

// Which mappings go into the file.
enum class DumpKind {
    Mini, // the faulting thread's stack, from its stack pointer up
    Full, // every readable private or anonymous mapping
};

// Data gathered while installing, when allocation and ordinary I/O are fine.
// Reads /proc/self/auxv and the command line into static storage.
void prepare_core_writer();

// Writes a core for the signal described by info and context to fd. Write
// errors are ignored: the file may be short, never the process harmed.
// The mapping table must be filled first (maps for Mini, smaps for Full).
void write_core(int fd, DumpKind kind, int signal, const siginfo_t* info,
                const ucontext_t* context);

// The mapping that holds address, or the nearest one above it within a few
// pages (a stack pointer that ran past the end of its stack); nullptr if none.
const Mapping* find_stack_mapping(std::uint64_t address);

// Whether a mapping goes into a full dump.
bool wanted_in_full_dump(const Mapping& mapping, const char* names);

} // namespace kesto::logs::detail
