// Reading and writing nodes as XML.

#include "kesto/lib3d/node/node.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/saver.h"
#include "kesto/xml/stream_resource.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kesto::lib3d::node {

namespace {

using AttributeReader = std::function<bool(Node&, std::string_view)>;

// Together with std::equal_to<> below, this transparent hash lets table.find take the string_view
// name directly, without building a std::string for each lookup.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using AttributeTable = std::unordered_map<std::string, AttributeReader, NameHash, std::equal_to<>>;

// Converts the text into a T; on failure apply is never called and false is returned, so the node
// keeps its previous value.
template <class T> bool read(std::string_view text, const std::function<void(T)>& apply) {
    T value{};
    if (!xml::convert(text, value))
        return false;
    apply(value);
    return true;
}

} // namespace

bool Node::OnAttribute(xml::Provider&, std::string_view name, std::string_view value) {
    // Built once, on the first call; a name not in the table is reported unhandled by returning
    // false.
    static const AttributeTable table = {
        {"Opacity", [](Node& n, std::string_view v) {
             // Unlike set_attribute, Opacity read from XML counts as handled: above 0.5 shows the
             // node, anything else hides it.
             return read<double>(v, [&](double d) { n.visible_ = d > 0.5; });
         }},
        {"Visibility", [](Node& n, std::string_view v) {
             return read<bool>(v, [&](bool b) { n.visible_ = b; });
         }},
        {"Children", [](Node& n, std::string_view v) { return n.read_children_file(v); }},
        {"Animation", [](Node& n, std::string_view v) { return n.read_animation_file(v); }},
        {"AnimationLooped", [](Node& n, std::string_view v) {
             return read<bool>(v, [&](bool b) { n.animation_looped_ = b; });
         }},
        {"Target", [](Node& n, std::string_view v) {
             n.target_ = std::string(v);
             return true;
         }},
        {"TopVector", [](Node& n, std::string_view v) {
             return read<Vector3f>(v, [&](Vector3f t) { n.top_vector_ = t; });
         }},
        {"Name", [](Node& n, std::string_view v) {
             n.name_ = Atom(v);
             return true;
         }},
        {"Position", [](Node& n, std::string_view v) {
             // Position, Rotation and Scale go through the setters so the local matrix flags stay
             // in step.
             return read<Vector3f>(v, [&](Vector3f p) { n.set_position(p); });
         }},
        {"Rotation", [](Node& n, std::string_view v) {
             return read<Vector3f>(v, [&](Vector3f r) { n.set_rotation(r); });
         }},
        {"Scale", [](Node& n, std::string_view v) {
             return read<Vector3f>(v, [&](Vector3f s) { n.set_scale(s); });
         }},
    };
    auto it = table.find(name);
    return it != table.end() && it->second(*this, value);
}

bool Node::OnNode(xml::Provider& provider, std::string_view name) {
    // A Scene element fills this node itself; this is how the root element of a document or
    // children file lands in the node being read.
    if (name == "Scene")
        return provider.ParseObject(*this);
    // Any other element name must be a registered node type; create_node makes it a child of this
    // node before its attributes are parsed into it.
    Node* child = create_node(this, Atom(name));
    if (!child)
        return false; // unknown type: the reader logs the element name
    return provider.ParseObject(*child);
}

bool Node::OnEndNode(xml::Provider&) {
    // Runs after the element's attributes and child elements, so the animation is bound to the
    // complete subtree.
    if (animation_)
        animation_->bind(*this, true);
    return true;
}

namespace {
// Scene files being read on this thread, innermost last: a "Children" file
// that (directly or through others) names itself would otherwise recurse
// until the stack runs out.
thread_local std::vector<std::string> t_children_files;

struct ChildrenFileScope {
    // The path stays pushed for the length of the read and is popped on every exit, exceptions
    // included.
    explicit ChildrenFileScope(const std::string& path) { t_children_files.push_back(path); }
    ~ChildrenFileScope() { t_children_files.pop_back(); }
};
} // namespace

bool Node::read_children_file(std::string_view file) {
    FilesystemString path(file);
    // Recorded before loading, even if loading then fails, so saving writes the reference back
    // instead of the children.
    children_file_ = std::string(file);
    // Paths are matched by their exact text.
    if (std::find(t_children_files.begin(), t_children_files.end(), path.str()) !=
        t_children_files.end()) {
        logs::log_if_exists("scene file \"" + path.str() + "\" includes itself\n");
        return false;
    }
    ChildrenFileScope scope(path.str());
    auto stream = resource::create_resource(path);
    if (!stream) {
        logs::log_if_exists("cannot open \"" + path.str() + "\"\n");
        return false;
    }
    try {
        xml::StreamResource reader(std::move(stream));
        // The file's root element must be Scene, which OnNode turns into this node.
        xml::Root root(*this, "Scene");
        if (reader.ParseObject(root))
            return true;
    } catch (const GluckBadResource&) {
        throw;
    } catch (const Gluck& error) {
        if (error.where() != "kesto::xml::StreamResourceImpl::ParseObject")
            throw;
        logs::log_if_exists(std::string(error.what()) + "\n");
    }
    logs::log_if_exists("error parsing \"" + path.str() + "\"\n");
    return false;
}

bool Node::read_animation_file(std::string_view file) {
    auto animation = animate::load_animation(FilesystemString(file));
    // On failure the previous animation stays.
    if (!animation)
        return false;
    animation_ = std::move(animation);
    return true;
}

void Node::OnSaveAttributes(xml::Saver& saver) {
    // Only values that differ from the defaults are written; Name is always written.
    if (!visible_)
        saver.SaveAttribute("Visibility", false);
    if (!target_.empty())
        saver.SaveAttribute("Target", target_);
    if (top_vector_ != Vector3f(0, 0, 1))
        saver.SaveAttribute("TopVector", top_vector_);
    if (!children_file_.empty())
        saver.SaveAttribute("Children", children_file_);
    saver.SaveAttribute("Name", name_.str());
    if (position_ != Vector3f(0, 0, 0))
        saver.SaveAttribute("Position", position_);
    if (rotation_ != Vector3f(0, 0, 0))
        saver.SaveAttribute("Rotation", rotation_);
    if (scale_ != Vector3f(1, 1, 1))
        saver.SaveAttribute("Scale", scale_);
}

void Node::OnSaveNodes(xml::Saver& saver) {
    if (!children_file_.empty())
        return; // they come back from that file
    // Each child is written under its type name, which OnNode looks up in the registry when
    // reading it back.
    for (const auto& child : children_)
        saver.SaveNode(child->get_type().str(), *child);
}

} // namespace kesto::lib3d::node
