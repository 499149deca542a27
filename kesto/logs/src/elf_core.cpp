#include "elf_core.h"

#include <asm/prctl.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/procfs.h>
#include <sys/uio.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kesto::logs::detail {
namespace {

// Sizes of the static working storage. A process with more mappings than
// kMaxMappings gets a core of the first ones (lowest addresses), which still
// holds the program itself and usually the stack of the main thread.
constexpr std::size_t kMaxMappings = 8192;
constexpr std::size_t kNamePoolSize = 1 << 20;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kMaxLine = 8192;
constexpr std::size_t kNoteBufferSize = 1 << 20;
constexpr std::size_t kMaxLoads = 65534; // e_phnum is 16 bits; one slot is the notes
constexpr std::uint64_t kRedZone = 128;  // the ABI lets leaf functions use this below rsp
constexpr std::uint64_t kStackSlack = 2 << 20; // a runaway rsp lands in the guard gap

Mapping g_mappings[kMaxMappings];
std::size_t g_mapping_count = 0;
char g_names[kNamePoolSize];
std::size_t g_names_used = 0;

char g_read_buffer[kReadChunk];
char g_line[kMaxLine];

std::uint64_t g_page_size = 4096;
unsigned char g_auxv[4096];
std::size_t g_auxv_size = 0;
elf_prpsinfo g_psinfo;

alignas(8) unsigned char g_notes[kNoteBufferSize];
std::size_t g_notes_size = 0;

struct Load {
    std::uint64_t start;
    std::uint64_t size;
    std::uint32_t flags;
};
Load g_loads[kMaxMappings];
std::size_t g_load_count = 0;

// Pages a debugger needs to list the loaded libraries from a minidump.
constexpr std::size_t kMaxModulePages = 1024;
constexpr std::size_t kMaxModules = 1024;
std::uint64_t g_module_pages[kMaxModulePages];
std::size_t g_module_page_count = 0;
std::uint64_t g_program_dynamic = 0; // the program's own dynamic section

alignas(4096) const unsigned char g_zero_page[4096] = {};

// Raw system calls: a sanitizer's interceptors would check (and report) the
// memory handed to write(), and a full dump hands it all of memory.
long sys_write(int fd, const void* data, std::size_t size) {
    return syscall(SYS_write, fd, data, size);
}
long sys_read(int fd, void* data, std::size_t size) {
    return syscall(SYS_read, fd, data, size);
}
int sys_open_read(const char* path) {
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC));
}
void sys_close(int fd) { syscall(SYS_close, fd); }

// ---- /proc parsing -------------------------------------------------------

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads hex digits at p; returns how many were read.
std::size_t parse_hex(const char*& p, const char* end, std::uint64_t& value) {
    value = 0;
    std::size_t n = 0;
    for (int d; p < end && (d = hex_digit(*p)) >= 0; ++p, ++n)
        value = value * 16 + static_cast<std::uint64_t>(d);
    return n;
}

std::uint64_t parse_decimal(const char*& p, const char* end) {
    std::uint64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    return value;
}

void skip_spaces(const char*& p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
}

void skip_field(const char*& p, const char* end) {
    while (p < end && *p != ' ' && *p != '\t')
        ++p;
}

// "start-end perms offset dev inode [path]"
bool parse_mapping_line(const char* p, const char* end, Mapping& m) {
    std::uint64_t start, end_address;
    if (parse_hex(p, end, start) == 0 || p >= end || *p != '-')
        return false;
    ++p;
    if (parse_hex(p, end, end_address) == 0 || p >= end || *p != ' ')
        return false;
    skip_spaces(p, end);
    if (end - p < 4)
        return false;
    m = Mapping{};
    m.start = start;
    m.end = end_address;
    m.readable = p[0] == 'r';
    m.writable = p[1] == 'w';
    m.executable = p[2] == 'x';
    m.shared = p[3] == 's';
    p += 4;
    skip_spaces(p, end);
    parse_hex(p, end, m.file_offset);
    skip_spaces(p, end);
    skip_field(p, end); // device
    skip_spaces(p, end);
    m.inode = parse_decimal(p, end);
    skip_spaces(p, end);
    const auto length = static_cast<std::size_t>(end - p);
    if (length > 0 && g_names_used + length <= kNamePoolSize) {
        std::memcpy(g_names + g_names_used, p, length);
        m.name = static_cast<std::uint32_t>(g_names_used);
        m.name_length = static_cast<std::uint32_t>(length);
        m.pseudo = p[0] == '[';
        g_names_used += length;
    }
    return true;
}

// "VmFlags: rd wr mr mw me dd ..." (smaps only)
void parse_vm_flags(const char* p, const char* end, Mapping& m) {
    while (p < end) {
        skip_spaces(p, end);
        const char* flag = p;
        skip_field(p, end);
        if (p - flag == 2) {
            const bool dd = flag[0] == 'd' && flag[1] == 'd';
            const bool io = flag[0] == 'i' && flag[1] == 'o';
            const bool pf = flag[0] == 'p' && flag[1] == 'f';
            if (dd || io || pf)
                m.no_dump = true;
        }
    }
}

bool starts_with(const char* p, const char* end, const char* prefix) {
    for (; *prefix; ++prefix, ++p)
        if (p >= end || *p != *prefix)
            return false;
    return true;
}

bool last_stored = false;

void handle_line(const char* p, const char* end) {
    Mapping m;
    if (parse_mapping_line(p, end, m)) {
        last_stored = g_mapping_count < kMaxMappings;
        if (last_stored)
            g_mappings[g_mapping_count++] = m;
        return;
    }
    if (last_stored && starts_with(p, end, "VmFlags:"))
        parse_vm_flags(p + 8, end, g_mappings[g_mapping_count - 1]);
}

bool name_is(const Mapping& m, const char* names, const char* prefix) {
    return m.name_length > 0 &&
           starts_with(names + m.name, names + m.name + m.name_length, prefix);
}

bool file_backed(const Mapping& m, const char* names) {
    return m.name_length > 0 && names[m.name] == '/';
}

// ---- notes ----------------------------------------------------------------

std::uint64_t align_up(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// A note under construction in g_notes; a note that does not fit is dropped.
class Note {
public:
    Note(std::uint32_t type, std::size_t desc_size) {
        const std::size_t total = sizeof(Elf64_Nhdr) + 8 + align_up(desc_size, 4);
        if (g_notes_size + total > kNoteBufferSize)
            return;
        header_ = g_notes_size;
        auto* h = reinterpret_cast<Elf64_Nhdr*>(g_notes + header_);
        h->n_namesz = 5; // "CORE" and its NUL
        h->n_descsz = static_cast<Elf64_Word>(desc_size);
        h->n_type = type;
        std::memcpy(g_notes + header_ + sizeof(Elf64_Nhdr), "CORE\0\0\0", 8);
        cursor_ = header_ + sizeof(Elf64_Nhdr) + 8;
        end_ = cursor_ + desc_size;
        g_notes_size += total;
        std::memset(g_notes + cursor_, 0, g_notes_size - cursor_);
        ok_ = true;
    }
    void append(const void* data, std::size_t size) {
        if (!ok_ || cursor_ + size > end_)
            return;
        std::memcpy(g_notes + cursor_, data, size);
        cursor_ += size;
    }

private:
    bool ok_ = false;
    std::size_t header_ = 0;
    std::size_t cursor_ = 0;
    std::size_t end_ = 0;
};

void add_note(std::uint32_t type, const void* data, std::size_t size) {
    Note note(type, size);
    note.append(data, size);
}

user_regs_struct registers_from(const ucontext_t* context) {
    user_regs_struct r;
    std::memset(&r, 0, sizeof r);
    if (!context)
        return r;
    const greg_t* g = context->uc_mcontext.gregs;
    auto u = [g](int i) { return static_cast<unsigned long long>(g[i]); };
    r.r15 = u(REG_R15);
    r.r14 = u(REG_R14);
    r.r13 = u(REG_R13);
    r.r12 = u(REG_R12);
    r.rbp = u(REG_RBP);
    r.rbx = u(REG_RBX);
    r.r11 = u(REG_R11);
    r.r10 = u(REG_R10);
    r.r9 = u(REG_R9);
    r.r8 = u(REG_R8);
    r.rax = u(REG_RAX);
    r.rcx = u(REG_RCX);
    r.rdx = u(REG_RDX);
    r.rsi = u(REG_RSI);
    r.rdi = u(REG_RDI);
    r.orig_rax = ~0ull; // not inside a system call
    r.rip = u(REG_RIP);
    r.eflags = u(REG_EFL);
    r.rsp = u(REG_RSP);
    // CSGSFS packs the cs, gs and fs selectors, and on newer kernels ss.
    const auto selectors = u(REG_CSGSFS);
    r.cs = selectors & 0xffff;
    r.gs = (selectors >> 16) & 0xffff;
    r.fs = (selectors >> 32) & 0xffff;
    r.ss = (selectors >> 48) & 0xffff;
    if (r.ss == 0)
        r.ss = 0x2b; // the user data selector on x86-64 Linux
    // The thread pointer is not in the context; it is the same for the
    // handler as for the interrupted code of this thread.
    unsigned long base = 0;
    if (syscall(SYS_arch_prctl, ARCH_GET_FS, &base) == 0)
        r.fs_base = base;
    base = 0;
    if (syscall(SYS_arch_prctl, ARCH_GET_GS, &base) == 0)
        r.gs_base = base;
    return r;
}

void add_status_note(int signal, const siginfo_t* info, const ucontext_t* context) {
    elf_prstatus status;
    std::memset(&status, 0, sizeof status);
    status.pr_info.si_signo = signal;
    if (info) {
        status.pr_info.si_code = info->si_code;
        status.pr_info.si_errno = info->si_errno;
    }
    status.pr_cursig = static_cast<short>(signal);
    if (context)
        std::memcpy(&status.pr_sighold, &context->uc_sigmask, sizeof status.pr_sighold);
    status.pr_pid = static_cast<pid_t>(syscall(SYS_gettid));
    status.pr_ppid = getppid();
    status.pr_pgrp = getpgrp();
    status.pr_sid = getsid(0);
    const user_regs_struct regs = registers_from(context);
    static_assert(sizeof regs == sizeof status.pr_reg);
    std::memcpy(&status.pr_reg, &regs, sizeof regs);
    status.pr_fpvalid = context && context->uc_mcontext.fpregs ? 1 : 0;
    add_note(NT_PRSTATUS, &status, sizeof status);
}

void add_process_note() {
    elf_prpsinfo info = g_psinfo;
    info.pr_pid = getpid();
    info.pr_ppid = getppid();
    info.pr_pgrp = getpgrp();
    info.pr_sid = getsid(0);
    add_note(NT_PRPSINFO, &info, sizeof info);
}

void add_file_note() {
    // count, page size, then (start, end, offset in pages) per file mapping,
    // then the NUL-terminated paths in the same order. Mappings that would
    // overflow the note buffer are left out.
    const std::size_t budget = kNoteBufferSize - g_notes_size - 64;
    std::size_t count = 0;
    std::size_t size = 16;
    for (std::size_t i = 0; i < g_mapping_count; ++i) {
        const Mapping& m = g_mappings[i];
        if (!file_backed(m, g_names))
            continue;
        const std::size_t more = 24 + m.name_length + 1;
        if (size + more > budget)
            break;
        size += more;
        ++count;
    }
    Note note(NT_FILE, size);
    const std::uint64_t head[2] = {count, g_page_size};
    note.append(head, sizeof head);
    std::size_t written = 0;
    for (std::size_t i = 0; i < g_mapping_count && written < count; ++i) {
        const Mapping& m = g_mappings[i];
        if (!file_backed(m, g_names))
            continue;
        const std::uint64_t entry[3] = {m.start, m.end, m.file_offset / g_page_size};
        note.append(entry, sizeof entry);
        ++written;
    }
    written = 0;
    for (std::size_t i = 0; i < g_mapping_count && written < count; ++i) {
        const Mapping& m = g_mappings[i];
        if (!file_backed(m, g_names))
            continue;
        note.append(g_names + m.name, m.name_length);
        note.append("", 1);
        ++written;
    }
}

void build_notes(int signal, const siginfo_t* info, const ucontext_t* context) {
    g_notes_size = 0;
    add_status_note(signal, info, context);
    add_process_note();
    if (context && context->uc_mcontext.fpregs)
        add_note(NT_FPREGSET, context->uc_mcontext.fpregs, sizeof(user_fpregs_struct));
    if (info)
        add_note(NT_SIGINFO, info, sizeof *info);
    if (g_auxv_size > 0)
        add_note(NT_AUXV, g_auxv, g_auxv_size);
    add_file_note();
}

// ---- loads ----------------------------------------------------------------

std::uint32_t segment_flags(const Mapping& m) {
    return (m.readable ? PF_R : 0u) | (m.writable ? PF_W : 0u) | (m.executable ? PF_X : 0u);
}

void plan_loads(DumpKind kind, const ucontext_t* context) {
    g_load_count = 0;
    if (kind == DumpKind::Mini) {
        if (!context)
            return;
        const auto sp = static_cast<std::uint64_t>(context->uc_mcontext.gregs[REG_RSP]);
        const Mapping* stack = find_stack_mapping(sp);
        if (!stack)
            return;
        std::uint64_t from = sp > kRedZone ? (sp - kRedZone) / g_page_size * g_page_size : 0;
        if (from < stack->start)
            from = stack->start;
        if (from < stack->end)
            g_loads[g_load_count++] = {from, stack->end - from, segment_flags(*stack)};
        return;
    }
    for (std::size_t i = 0; i < g_mapping_count && g_load_count < kMaxLoads; ++i) {
        const Mapping& m = g_mappings[i];
        if (wanted_in_full_dump(m, g_names))
            g_loads[g_load_count++] = {m.start, m.end - m.start, segment_flags(m)};
    }
}

// ---- the library list -----------------------------------------------------
//
// A debugger finds the shared libraries of a core through the dynamic
// linker's list (the program's DT_DEBUG entry, then r_debug and its chain of
// link_map records). A minidump holds only the stack, so without these few
// pages every frame inside a library would be anonymous. The list may be
// damaged by the crash, so it is read through process_vm_readv, which fails
// cleanly instead of faulting.

bool safe_read(std::uint64_t address, void* out, std::size_t size) {
    iovec local {out, size};
    iovec remote {reinterpret_cast<void*>(address), size};
    return syscall(SYS_process_vm_readv, getpid(), &local, 1, &remote, 1, 0) ==
           static_cast<long>(size);
}

void add_module_range(std::uint64_t address, std::uint64_t size) {
    if (address == 0 || size == 0)
        return;
    const std::uint64_t first = address / g_page_size * g_page_size;
    for (std::uint64_t page = first; page < address + size; page += g_page_size) {
        bool known = false;
        for (std::size_t i = 0; i < g_module_page_count && !known; ++i)
            known = g_module_pages[i] == page;
        if (!known && g_module_page_count < kMaxModulePages)
            g_module_pages[g_module_page_count++] = page;
    }
}

void add_module_string(std::uint64_t address) {
    char chunk[256];
    for (std::uint64_t at = address; at < address + 4096;) {
        // Never read across a page end: the next page may not exist.
        const std::uint64_t page_end = (at / g_page_size + 1) * g_page_size;
        const std::size_t n = page_end - at < sizeof chunk ? page_end - at : sizeof chunk;
        if (!safe_read(at, chunk, n))
            return;
        for (std::size_t i = 0; i < n; ++i) {
            if (chunk[i] == '\0') {
                add_module_range(address, at + i + 1 - address);
                return;
            }
        }
        at += n;
    }
}

// Adds a dynamic section; returns its DT_DEBUG value (0 when it has none).
std::uint64_t add_module_dynamic(std::uint64_t address) {
    std::uint64_t debug = 0;
    for (std::size_t i = 0; address != 0 && i < 512; ++i) {
        Elf64_Dyn entry;
        if (!safe_read(address + i * sizeof entry, &entry, sizeof entry))
            break;
        if (entry.d_tag == DT_DEBUG)
            debug = entry.d_un.d_ptr;
        if (entry.d_tag == DT_NULL) {
            add_module_range(address, (i + 1) * sizeof entry);
            break;
        }
    }
    return debug;
}

void collect_module_pages() {
    g_module_page_count = 0;
    // The same road a debugger takes: the program's DT_DEBUG names r_debug.
    const std::uint64_t debug_address = add_module_dynamic(g_program_dynamic);
    r_debug debug;
    if (debug_address == 0 || !safe_read(debug_address, &debug, sizeof debug))
        return;
    add_module_range(debug_address, sizeof debug);
    auto next = reinterpret_cast<std::uint64_t>(debug.r_map);
    for (std::size_t i = 0; i < kMaxModules && next != 0; ++i) {
        link_map entry;
        if (!safe_read(next, &entry, sizeof entry))
            return;
        add_module_range(next, sizeof entry);
        add_module_string(reinterpret_cast<std::uint64_t>(entry.l_name));
        add_module_dynamic(reinterpret_cast<std::uint64_t>(entry.l_ld));
        next = reinterpret_cast<std::uint64_t>(entry.l_next);
    }
}

// Adds the library-list pages as loads, merged into runs, leaving out pages
// that a load already holds and pages outside every readable mapping.
void plan_module_loads() {
    collect_module_pages();
    auto* pages = g_module_pages;
    const std::size_t count = g_module_page_count;
    for (std::size_t i = 1; i < count; ++i) // insertion sort: a few dozen pages
        for (std::size_t j = i; j > 0 && pages[j - 1] > pages[j]; --j) {
            const std::uint64_t t = pages[j];
            pages[j] = pages[j - 1];
            pages[j - 1] = t;
        }
    const std::size_t existing = g_load_count;
    for (std::size_t i = 0; i < count && g_load_count < kMaxLoads; ++i) {
        const std::uint64_t page = pages[i];
        bool covered = false;
        for (std::size_t l = 0; l < existing && !covered; ++l)
            covered = page + g_page_size > g_loads[l].start && page < g_loads[l].start + g_loads[l].size;
        const Mapping* owner = nullptr;
        for (std::size_t m = 0; m < g_mapping_count && !owner; ++m)
            if (page >= g_mappings[m].start && page < g_mappings[m].end)
                owner = &g_mappings[m];
        if (covered || !owner || !owner->readable)
            continue;
        Load* last = g_load_count > existing ? &g_loads[g_load_count - 1] : nullptr;
        if (last && last->start + last->size == page && last->flags == segment_flags(*owner))
            last->size += g_page_size;
        else
            g_loads[g_load_count++] = {page, g_page_size, segment_flags(*owner)};
    }
}

// ---- writing --------------------------------------------------------------

// Writes a buffer of ours; false when the file cannot take it (disk full).
bool write_all(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const long n = sys_write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool write_zeros(int fd, std::uint64_t size) {
    while (size > 0) {
        const std::size_t n = size < sizeof g_zero_page ? size : sizeof g_zero_page;
        if (!write_all(fd, g_zero_page, n))
            return false;
        size -= n;
    }
    return true;
}

// Copies memory straight from the address space to the file. Memory that
// vanished or turned unreadable since the map was read makes write() fail
// with EFAULT (or stop short); that page is written as zeros so every later
// offset stays right.
bool write_memory(int fd, std::uint64_t start, std::uint64_t size) {
    constexpr std::uint64_t kChunk = 1 << 20;
    std::uint64_t at = start;
    const std::uint64_t end = start + size;
    while (at < end) {
        const std::uint64_t want = end - at < kChunk ? end - at : kChunk;
        const long n = sys_write(fd, reinterpret_cast<const void*>(at), want);
        if (n > 0) {
            at += static_cast<std::uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EFAULT)
            return false;
        std::uint64_t next = (at / g_page_size + 1) * g_page_size;
        if (next > end)
            next = end;
        if (!write_zeros(fd, next - at))
            return false;
        at = next;
    }
    return true;
}

void write_file(int fd) {
    const std::size_t phnum = 1 + g_load_count;
    const std::uint64_t notes_offset = sizeof(Elf64_Ehdr) + phnum * sizeof(Elf64_Phdr);
    const std::uint64_t data_offset = align_up(notes_offset + g_notes_size, g_page_size);

    Elf64_Ehdr header;
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_ident[EI_OSABI] = ELFOSABI_NONE;
    header.e_type = ET_CORE;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof(Elf64_Ehdr);
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = static_cast<Elf64_Half>(phnum);
    if (!write_all(fd, &header, sizeof header))
        return;

    Elf64_Phdr batch[64];
    std::size_t in_batch = 0;
    auto flush = [&]() {
        const bool ok = write_all(fd, batch, in_batch * sizeof(Elf64_Phdr));
        in_batch = 0;
        return ok;
    };
    std::memset(&batch[0], 0, sizeof batch[0]);
    batch[0].p_type = PT_NOTE;
    batch[0].p_offset = notes_offset;
    batch[0].p_filesz = g_notes_size;
    batch[0].p_align = 4;
    in_batch = 1;
    std::uint64_t offset = data_offset;
    for (std::size_t i = 0; i < g_load_count; ++i) {
        if (in_batch == 64 && !flush())
            return;
        Elf64_Phdr& ph = batch[in_batch++];
        std::memset(&ph, 0, sizeof ph);
        ph.p_type = PT_LOAD;
        ph.p_flags = g_loads[i].flags;
        ph.p_offset = offset;
        ph.p_vaddr = g_loads[i].start;
        ph.p_filesz = g_loads[i].size;
        ph.p_memsz = g_loads[i].size;
        ph.p_align = g_page_size;
        offset += g_loads[i].size;
    }
    if (!flush())
        return;
    if (!write_all(fd, g_notes, g_notes_size))
        return;
    if (!write_zeros(fd, data_offset - notes_offset - g_notes_size))
        return;
    for (std::size_t i = 0; i < g_load_count; ++i)
        if (!write_memory(fd, g_loads[i].start, g_loads[i].size))
            return;
}

// Reads a whole small file into a buffer; returns the size read.
std::size_t read_small_file(const char* path, void* buffer, std::size_t capacity) {
    const int fd = sys_open_read(path);
    if (fd < 0)
        return 0;
    std::size_t used = 0;
    while (used < capacity) {
        const long n = sys_read(fd, static_cast<char*>(buffer) + used, capacity - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    sys_close(fd);
    return used;
}

// Where the running program's dynamic section is: its program headers are
// at AT_PHDR, and PT_PHDR tells how far the program was moved when loaded.
std::uint64_t program_dynamic_section() {
    const auto* headers = reinterpret_cast<const Elf64_Phdr*>(getauxval(AT_PHDR));
    const auto count = getauxval(AT_PHNUM);
    if (!headers)
        return 0;
    std::uint64_t bias = 0;
    std::uint64_t dynamic = 0;
    for (unsigned long i = 0; i < count; ++i) {
        if (headers[i].p_type == PT_PHDR)
            bias = reinterpret_cast<std::uint64_t>(headers) - headers[i].p_vaddr;
        if (headers[i].p_type == PT_DYNAMIC)
            dynamic = headers[i].p_vaddr;
    }
    return dynamic ? bias + dynamic : 0;
}

} // namespace

bool read_mappings(const char* proc_path) {
    g_mapping_count = 0;
    g_names_used = 0;
    last_stored = false;
    const int fd = sys_open_read(proc_path);
    if (fd < 0)
        return false;
    std::size_t line_length = 0;
    for (;;) {
        const long n = sys_read(fd, g_read_buffer, sizeof g_read_buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (long i = 0; i < n; ++i) {
            const char c = g_read_buffer[i];
            if (c == '\n') {
                // An over-long line (a path of thousands of characters) is
                // cut; its mapping still counts, with a shortened name.
                handle_line(g_line, g_line + line_length);
                line_length = 0;
            } else if (line_length < kMaxLine) {
                g_line[line_length++] = c;
            }
        }
    }
    if (line_length > 0)
        handle_line(g_line, g_line + line_length);
    sys_close(fd);
    return true;
}

MappingTable mapping_table() { return {g_mappings, g_mapping_count, g_names}; }

const Mapping* find_stack_mapping(std::uint64_t address) {
    const Mapping* above = nullptr;
    for (std::size_t i = 0; i < g_mapping_count; ++i) {
        const Mapping& m = g_mappings[i];
        if (address >= m.start && address < m.end)
            return m.readable ? &m : nullptr;
        if (m.start > address && m.start - address <= kStackSlack && m.readable &&
            (!above || m.start < above->start))
            above = &m;
    }
    return above;
}

bool wanted_in_full_dump(const Mapping& m, const char* names) {
    if (!m.readable || m.no_dump || m.end <= m.start)
        return false;
    // [vvar] pages may fault when read; [vsyscall] is the kernel's.
    if (name_is(m, names, "[vvar") || name_is(m, names, "[vsyscall]"))
        return false;
    const bool anonymous = m.inode == 0 && !file_backed(m, names);
    return !m.shared || anonymous;
}

void prepare_core_writer() {
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0)
        g_page_size = static_cast<std::uint64_t>(page);
    g_auxv_size = read_small_file("/proc/self/auxv", g_auxv, sizeof g_auxv);
    g_program_dynamic = program_dynamic_section();

    std::memset(&g_psinfo, 0, sizeof g_psinfo);
    g_psinfo.pr_sname = 'R';
    g_psinfo.pr_uid = getuid();
    g_psinfo.pr_gid = getgid();
    char comm[sizeof g_psinfo.pr_fname + 1] = {};
    const std::size_t comm_size = read_small_file("/proc/self/comm", comm, sizeof g_psinfo.pr_fname);
    for (std::size_t i = 0; i < comm_size && comm[i] != '\n'; ++i)
        g_psinfo.pr_fname[i] = comm[i];
    // The command line with its arguments separated by spaces, as ps shows it.
    const std::size_t args = read_small_file("/proc/self/cmdline", g_psinfo.pr_psargs,
                                             sizeof g_psinfo.pr_psargs - 1);
    for (std::size_t i = 0; i < args; ++i)
        if (g_psinfo.pr_psargs[i] == '\0')
            g_psinfo.pr_psargs[i] = ' ';
    for (std::size_t i = args; i > 0 && g_psinfo.pr_psargs[i - 1] == ' '; --i)
        g_psinfo.pr_psargs[i - 1] = '\0';
}

void write_core(int fd, DumpKind kind, int signal, const siginfo_t* info,
                const ucontext_t* context) {
    build_notes(signal, info, context);
    plan_loads(kind, context);
    if (kind == DumpKind::Mini)
        plan_module_loads();
    write_file(fd);
}

} // namespace kesto::logs::detail
