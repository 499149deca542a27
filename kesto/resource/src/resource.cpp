// Memory streams, the manager and the process-wide installation.

#include "kesto/resource/resource.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace kesto::resource {

// A function-local static, so the returned reference stays valid for the whole program.
const std::string& Resource::name() const {
    static const std::string none;
    return none;
}

MemoryResource::MemoryResource(std::vector<std::uint8_t> bytes, std::string name)
    : bytes_(std::move(bytes)), name_(std::move(name)) {}

std::size_t MemoryResource::read(void* buffer, std::size_t count) {
    // position_ never exceeds bytes_.size(), because read, skip and seek all clamp, so the
    // subtraction cannot wrap. For example, with 10 bytes at position 7, read(buf, 5) copies 3 and
    // returns 3.
    std::size_t n = std::min(count, bytes_.size() - position_);
    if (n > 0)
        std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

std::size_t MemoryResource::skip(std::size_t count) {
    std::size_t n = std::min(count, bytes_.size() - position_);
    position_ += n;
    return n;
}

void MemoryResource::seek(std::size_t position) { position_ = std::min(position, bytes_.size()); }

void Manager::add_source(std::unique_ptr<Source> source) { sources_.push_back(std::move(source)); }

// Sources are tried in the order they were added, and the first non-null answer wins. In
// game_manager the archive therefore shadows a file of the same name in the folder.
std::unique_ptr<Resource> Manager::open(const FilesystemString& name) const {
    for (const auto& source : sources_)
        if (auto r = source->open(name))
            return r;
    return nullptr;
}

namespace {

// The installed manager. Lookups copy the pointer under the lock and then
// read without it, so a replacement never pulls a manager away from a reader
// on the loader thread. Never destroyed, like every process-wide root here.
struct Installed {
    std::mutex lock;
    std::shared_ptr<const Manager> manager;
};

Installed& installed() {
    // Allocated once and never deleted, so lookups made during static destruction still find a
    // live object.
    static Installed* i = new Installed;
    return *i;
}

std::shared_ptr<const Manager> current_manager() {
    Installed& i = installed();
    std::lock_guard guard(i.lock);
    // The first lookup with nothing installed installs the default manager, so create_resource
    // works without any prior setup.
    if (!i.manager)
        i.manager = default_manager();
    return i.manager;
}

} // namespace

void install_manager_factory(ManagerFactory factory) {
    // The factory runs outside the lock, and an empty factory falls back to the default manager.
    // Readers holding the previous manager keep it alive through their shared_ptr copy.
    std::shared_ptr<const Manager> built = factory ? factory() : default_manager();
    Installed& i = installed();
    std::lock_guard guard(i.lock);
    i.manager = std::move(built);
}

std::unique_ptr<Manager> default_manager() {
    auto m = std::make_unique<Manager>();
    m->add_source(make_folder_source(FilesystemString("%app_path%/")));
    return m;
}

std::unique_ptr<Manager> game_manager() {
    auto m = std::make_unique<Manager>();
    m->add_source(make_archive_source(FilesystemString("%app_path%/data.pak")));
    m->add_source(make_folder_source(FilesystemString("%app_path%/")));
    return m;
}

std::unique_ptr<Manager> game_manager_at(const std::string& folder) {
    // The folder keeps its case: "/opt/Games/" is not "/opt/games/".
    auto m = std::make_unique<Manager>();
    m->add_source(make_archive_source(FilesystemString(folder + "/data.pak", false)));
    m->add_source(make_folder_source(FilesystemString(folder + "/", false)));
    return m;
}

namespace {

bool holds_data(const std::filesystem::path& folder) {
    // The error_code overloads make a missing or unreadable path answer false instead of throwing.
    std::error_code ignored;
    return std::filesystem::is_regular_file(folder / "data.pak", ignored) ||
           std::filesystem::is_directory(folder / "data", ignored);
}

} // namespace

std::string game_data_folder(std::string_view installed) {
    const std::string own = FilesystemString::macro_value("%app_path%");
    // The program's own folder wins when it already holds data, when the macro yields nothing, or
    // when there is no installed path to try.
    if (own.empty() || installed.empty() || holds_data(own))
        return own;
    // The program's folder is a real path (symbolic links resolved), so
    // dropping "bin/.." by text is safe.
    std::filesystem::path folder = (std::filesystem::path(own) / installed).lexically_normal();
    if (!holds_data(folder))
        return own;
    std::string text = folder.string();
    // The trailing slash lets callers append a name directly.
    if (text.back() != '/')
        text += '/';
    return text;
}

std::unique_ptr<Resource> create_resource(const FilesystemString& name) {
    return current_manager()->open(name);
}

std::vector<std::uint8_t> read_all(Resource& resource) {
    std::vector<std::uint8_t> out;
    std::size_t size = resource.get_size();
    std::size_t at = resource.tell();
    // Reserving is only a hint. Reading continues until read returns 0, whatever size was
    // reported.
    if (size > at)
        out.reserve(size - at);
    std::uint8_t chunk[16384];
    for (;;) {
        std::size_t n = resource.read(chunk, sizeof chunk);
        if (n == 0)
            break;
        out.insert(out.end(), chunk, chunk + n);
    }
    return out;
}

} // namespace kesto::resource
