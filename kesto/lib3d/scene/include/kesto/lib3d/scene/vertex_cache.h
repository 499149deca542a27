#pragma once
// Vertex buffers that scene nodes keep per hardware.
//
// A node builds its vertex data when something it is drawn from changes
// and uploads it into one buffer per hardware; a buffer whose contents the
// device lost is refilled on its next use.

#include "kesto/gluck.h"
#include "kesto/lib3d/hard/hardware.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kesto::lib3d::node::detail {

// The current hardware of the program's manager; null when none exists
// (tools and tests without a device): nodes then draw nothing.
hard::Hardware* current_hardware();

// One vertex buffer per hardware, refilled by the owner's fill function when
// the owner invalidated it since the last fill or the device lost it. Copies
// start empty: a cloned node makes its own buffers.
class VertexCache {
public:
    VertexCache() = default;
    VertexCache(const VertexCache&) {}
    VertexCache& operator=(const VertexCache&) {
        invalidate();
        return *this;
    }

    void invalidate() { ++version_; }

    // fill(buffer) builds the vertex data and uploads it with
    // buffer.update(), answering what update answered; a refused upload
    // raises Gluck(place, "vb->update() failed").
    template <class Fill> hard::VertexBuffer& get(hard::Hardware& hardware, const char* place, Fill&& fill) {
        Entry* entry = nullptr;
        for (auto& e : entries_)
            if (e.hardware == &hardware)
                entry = &e;
        if (!entry) {
            entries_.push_back({&hardware, hardware.create_vertex_buffer(), 0});
            entry = &entries_.back();
        }
        if (entry->version != version_ || entry->buffer->contents_lost()) {
            if (!fill(*entry->buffer))
                throw Gluck(place, "vb->update() failed");
            entry->version = version_;
        }
        return *entry->buffer;
    }

private:
    struct Entry {
        const hard::Hardware* hardware;
        std::unique_ptr<hard::VertexBuffer> buffer;
        std::uint64_t version;
    };
    std::vector<Entry> entries_;
    std::uint64_t version_ = 1;
};

} // namespace kesto::lib3d::node::detail
