#pragma once
// Readable streams and the process-wide resource manager.
//
// A Resource is what every loader consumes: a file stream, a memory stream
// over a buffer it owns, or a background request. create_resource asks the
// installed manager, whose sources are tried in order; the game installs
// "%app_path%/data.pak" (archive) before "%app_path%/" (folder), so a packed
// copy wins over a loose file of the same name.
//
// Threads: create_resource may be called from the main thread and from the
// background loader at once; the archive source serialises member reads.

#include "kesto/resource/filesystem_string.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::resource {

class Resource {
public:
    virtual ~Resource() = default;
    // Copies up to count bytes; fewer at the end of the stream.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    virtual std::size_t skip(std::size_t count) = 0;
    virtual bool is_valid() const = 0;
    virtual std::size_t get_size() const = 0;
    virtual std::size_t tell() const { return 0; }
    virtual void seek(std::size_t position) {}
    // The name the resource was opened by (for error texts); may be empty.
    virtual const std::string& name() const;
};

// A stream over a byte buffer it owns. Always valid.
class MemoryResource : public Resource {
public:
    explicit MemoryResource(std::vector<std::uint8_t> bytes, std::string name = {});
    std::size_t read(void* buffer, std::size_t count) override;
    std::size_t skip(std::size_t count) override;
    bool is_valid() const override { return true; }
    std::size_t get_size() const override { return bytes_.size(); }
    std::size_t tell() const override { return position_; }
    void seek(std::size_t position) override;
    const std::string& name() const override { return name_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::string name_;
};

// Something that can open a name: the archive source or the folder source.
class Source {
public:
    virtual ~Source() = default;
    // nullptr when the source has no such name.
    virtual std::unique_ptr<Resource> open(const FilesystemString& name) = 0;
};

// The archive source over one zip file (libzip). A missing or unreadable
// archive answers nullptr to every name. Member names are matched exactly,
// after dropping one leading "/".
std::unique_ptr<Source> make_archive_source(const FilesystemString& archive_path);
// The folder source: folder + "/" + name, opened for reading as raw bytes.
std::unique_ptr<Source> make_folder_source(const FilesystemString& folder);

class Manager {
public:
    void add_source(std::unique_ptr<Source> source);
    std::unique_ptr<Resource> open(const FilesystemString& name) const;

private:
    std::vector<std::unique_ptr<Source>> sources_;
};

using ManagerFactory = std::function<std::unique_ptr<Manager>()>;
// Installs a factory and builds the manager from it at once, replacing any
// earlier one. Without an installed factory the engine's default serves:
// the single folder source "%app_path%/".
void install_manager_factory(ManagerFactory factory);
// The engine's default: folder "%app_path%/".
std::unique_ptr<Manager> default_manager();
// The game's order: archive "%app_path%/data.pak", then folder "%app_path%/".
std::unique_ptr<Manager> game_manager();
// The same order over another data folder: "<folder>/data.pak", then "<folder>/".
std::unique_ptr<Manager> game_manager_at(const std::string& folder);

// Where the game's data is, ending in "/": the program's own folder when it
// holds "data.pak" or a "data" folder (a build tree, or a copy kept in one
// folder); else "<program folder>/<installed>/" when that holds either (a
// copy installed under a prefix, such as "../share/tarbell" from bin/); else
// the program's own folder. Found from the program, so an installed tree
// can be moved as a whole.
std::string game_data_folder(std::string_view installed);

// Opens a name through the installed manager; nullptr when no source has it.
std::unique_ptr<Resource> create_resource(const FilesystemString& name);

// Reads the rest of a stream into memory.
std::vector<std::uint8_t> read_all(Resource& resource);

} // namespace kesto::resource
