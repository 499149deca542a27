/*
 * Keeps a process-wide, mutex-guarded table from node type atoms to creator functions and builds
 * nodes from it, either one at a time for XML child elements or as a whole document read from a
 * file or a memory buffer. The table starts with the plain Node type, and register_node_type adds
 * or replaces entries. Whole-document loads parse into a fresh parentless node, throw
 * GluckBadResource on any failure, and attach the node to the given parent only after it parsed.
 */
#include "kesto/lib3d/node/node.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/stream_resource.h"

#include <mutex>
#include <unordered_map>

namespace kesto::lib3d::node {

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<Atom, NodeCreator> creators;
    // Plain Node is registered from the start, so a Node element always loads.
    Registry() { creators.emplace(Atom("Node"), &Node::create); }
};

Registry& registry() {
    static Registry r;
    return r;
}

constexpr const char* kCreateWhere = "kesto::lib3d::node::create_from_resource";

// Parses a whole document into a fresh node: the root element reaches the
// node's OnNode, so "Scene" fills the node and a type name becomes its child.
Node* fill_new_node(Atom name, Node* parent, std::unique_ptr<resource::Resource> stream,
                    const std::string& resource_name) {
    // Made without a parent, so a failed parse frees it through unique_ptr without touching the
    // parent's list.
    std::unique_ptr<Node> node(new Node(name, nullptr));
    bool ok = false;
    if (stream) {
        try {
            xml::StreamResource reader(std::move(stream));
            ok = reader.ParseObject(*node);
        } catch (const GluckBadResource&) {
            throw;
        } catch (const Gluck& error) {
            // Malformed XML is reported as this file failing to parse; a
            // node type's own errors keep their place and text.
            if (error.where() != "kesto::xml::StreamResourceImpl::ParseObject")
                throw;
            logs::log_if_exists(std::string(error.what()) + "\n");
            ok = false;
        }
    } else {
        logs::log_if_exists("cannot open \"" + resource_name + "\"\n");
    }
    if (!ok)
        throw GluckBadResource(kCreateWhere, "error parsing resource", resource_name);
    // Without a parent the caller receives ownership.
    if (!parent)
        return node.release();
    return parent->add_child(std::move(node));
}

} // namespace

Node* Node::create(Node* parent, Atom name) { return new Node(name, parent); }

void register_node_type(Atom type, NodeCreator creator) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // A second registration under the same type replaces the first.
    r.creators[type] = std::move(creator);
}

bool is_node_type_registered(Atom type) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.creators.contains(type);
}

Node* create_node(Node* parent, Atom type) {
    NodeCreator creator;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        auto it = r.creators.find(type);
        if (it == r.creators.end())
            return nullptr;
        // The creator is copied and called after the lock is released, so a creator may itself
        // create or register nodes without deadlocking on the mutex.
        creator = it->second;
    }
    // An empty name is passed; an element's Name attribute sets it later.
    return creator(parent, Atom());
}

Node* create_from_resource(Atom name, Node* parent, const FilesystemString& file) {
    return fill_new_node(name, parent, resource::create_resource(file), file.str());
}

Node* create_from_memory(Atom name, Node* parent, std::string_view bytes,
                         const std::string& resource_name) {
    // The bytes are copied into the resource, so it does not depend on the caller's buffer.
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    return fill_new_node(name, parent,
                         std::make_unique<resource::MemoryResource>(std::move(copy), resource_name),
                         resource_name);
}

} // namespace kesto::lib3d::node
