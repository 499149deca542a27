/*
 * Reads control descriptions from XML into Control objects. ControlCollectionLoader takes each
 * child element named after a control class, or a Resource that pulls in another controls
 * document. It hands each control element to ControlLoader, which collects Name, Node and Link and
 * creates the control at its first child element or at its end. ControlLoader then routes HitTest,
 * Properties, States and scroll size children to smaller loaders, and every loader returns false
 * for a name it does not handle.
 */
#include "control_loader.h"

#include "../load.h"
#include "../resource_element.h"
#include "kesto/animate/animation.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/xml/convert.h"

namespace game::controls {

namespace {

namespace xml = kesto::xml;

// "Rectangle" inside "HitTest".
class RectangleLoader : public xml::ObjectANSI {
public:
    explicit RectangleLoader(ControlImpl& impl) : impl_(impl) {}
    // Only the Value attribute is read. An unparsable rectangle fails the element and leaves the
    // hit shape unchanged.
    bool OnAttribute(xml::Provider&, std::string_view name, std::string_view value) override {
        if (name != "Value")
            return false;
        kesto::Rectf rect;
        if (!detail::ReadRectangle(value, rect))
            return false;
        impl_.SetHitShape(std::make_unique<RectangleHitShape>(rect));
        return true;
    }

private:
    ControlImpl& impl_;
};

class HitTestLoader : public xml::ObjectANSI {
public:
    explicit HitTestLoader(ControlImpl& impl) : impl_(impl) {}
    // Only Rectangle children are known, and each one replaces the hit shape.
    bool OnNode(xml::Provider& provider, std::string_view name) override {
        if (name != "Rectangle")
            return false;
        RectangleLoader rect(impl_);
        return provider.ParseObject(rect);
    }

private:
    ControlImpl& impl_;
};

// One "State": a name and one animation bound to the button's node.
class ControlStateLoader : public xml::ObjectANSI {
public:
    // The root is only checked, not kept; a null root throws.
    ControlStateLoader(Button& button, kesto::lib3d::node::Node* animation_root) : button_(button) {
        if (!animation_root)
            throw kesto::Gluck("game::controls::ControlStateLoader::ControlStateLoader",
                               "AnimationRoot must not be null in ControlStateLoader constructor");
    }
    bool OnAttribute(xml::Provider&, std::string_view name, std::string_view value) override {
        if (name != "Name")
            return false;
        name_ = kesto::Atom(value);
        return true;
    }
    // A state takes at most one Animation child, and a second one throws.
    bool OnNode(xml::Provider& provider, std::string_view name) override {
        if (name != "Animation")
            return false;
        if (animation_)
            throw kesto::Gluck("game::controls::ControlStateLoader::OnNode",
                               "Failed to load state animation because there already exists one");
        animation_ = std::make_unique<kesto::animate::Animation>();
        return provider.ParseObject(*animation_);
    }
    // Runs at the state's end, when its name and animation are both known.
    bool OnEndNode(xml::Provider&) override {
        // A state without an animation still counts as a state.
        button_.AddState(name_, std::move(animation_));
        return true;
    }

private:
    Button& button_;
    kesto::Atom name_;
    std::unique_ptr<kesto::animate::Animation> animation_;
};

class StatesLoader : public xml::ObjectANSI {
public:
    // node is the button's node, which is null when the control has no Node attribute; each State
    // then throws.
    StatesLoader(Button& button, kesto::lib3d::node::Node* node) : button_(button), node_(node) {}
    bool OnNode(xml::Provider& provider, std::string_view name) override {
        if (name != "State")
            return false;
        ControlStateLoader state(button_, node_);
        return provider.ParseObject(state);
    }

private:
    Button& button_;
    kesto::lib3d::node::Node* node_;
};

// "ContentSize" and "PageSize": one attribute "Value" with two numbers.
class SizeLoader : public xml::ObjectANSI {
public:
    explicit SizeLoader(kesto::Vector2f& out) : out_(out) {}
    bool OnAttribute(xml::Provider&, std::string_view name, std::string_view value) override {
        // Fails when the attribute is not Value or its text does not convert to two numbers.
        return name == "Value" && xml::convert(value, out_);
    }

private:
    kesto::Vector2f& out_;
};

// One control element. The control is made once the attributes are read
// (at the first child element, or at the end), then its children are read
// by what the class knows.
class ControlLoader : public xml::ObjectANSI {
public:
    // class_name must name a class in the table; ControlCollectionLoader checks this before
    // constructing a loader.
    ControlLoader(kesto::lib3d::node::Node* root, std::string_view class_name)
        : root_(root), class_name_(class_name) {
        if (!root_)
            throw kesto::Gluck("game::controls::ControlLoader::ControlLoader",
                               "Root node undefined while creating control loader");
    }

    // Attributes that arrive after the control exists are rejected, because it was already made
    // from the earlier ones.
    bool OnAttribute(xml::Provider&, std::string_view name, std::string_view value) override {
        if (control_)
            return false;
        if (name == "Name") {
            name_ = kesto::Atom(value);
            return true;
        }
        if (name == "Node") {
            node_name_.assign(value);
            return true;
        }
        if (name == "Link")
            return xml::convert(value, link_);
        return false;
    }

    // The first child element creates the control, so all attributes must come before any child.
    bool OnNode(xml::Provider& provider, std::string_view name) override {
        Create();
        ControlImpl& impl = control_->GetImpl();
        if (name == "HitTest") {
            HitTestLoader loader(impl);
            return provider.ParseObject(loader);
        }
        if (name == "Properties") {
            PropertiesLoader loader(impl.GetProperties());
            return provider.ParseObject(loader);
        }
        // States is read only for buttons, using the node found from the Node attribute.
        if (auto* button = control_->As<Button>(); button && name == "States") {
            StatesLoader loader(*button, impl.GetNode());
            return provider.ParseObject(loader);
        }
        // ContentSize and PageSize apply only to scrolls, and each one parses into a fresh zero
        // size.
        if (auto* scroll = control_->As<Scroll>()) {
            kesto::Vector2f size{0, 0};
            SizeLoader loader(size);
            if (name == "ContentSize") {
                if (!provider.ParseObject(loader))
                    return false;
                scroll->SetContentSize(size);
                return true;
            }
            if (name == "PageSize") {
                if (!provider.ParseObject(loader))
                    return false;
                scroll->SetPageSize(size);
                return true;
            }
        }
        return false;
    }

    // A control with no child elements is created here.
    bool OnEndNode(xml::Provider&) override {
        Create();
        return true;
    }

    // Empty until the element has been parsed; ownership passes to the caller.
    std::unique_ptr<Control> Take() { return std::move(control_); }

private:
    // Root and link are set before the node name, so SetNodeName, which looks the node up, sees
    // both. A Button's hit shape from its constructor keeps a linked impl from getting the empty
    // rectangle.
    void Create() {
        if (control_)
            return;
        std::unique_ptr<ControlImpl> impl = CreateControlImpl(class_name_);
        ControlImpl* raw = impl.get();
        raw->SetRootNode(root_);
        raw->SetLink(link_);
        control_ = std::make_unique<Control>(name_, root_, std::move(impl));
        // Without a Node attribute no lookup happens, and the impl has no node.
        if (!node_name_.empty())
            raw->SetNodeName(node_name_);
    }

    kesto::lib3d::node::Node* root_;
    std::string class_name_;
    kesto::Atom name_;
    std::string node_name_;
    bool link_ = false;
    std::unique_ptr<Control> control_;
};

} // namespace

ControlCollectionLoader::ControlCollectionLoader(kesto::lib3d::node::Node* root, ControlList& out)
    : root_(root), out_(out) {}

// A Resource element brings in the controls of the file it names. A nested loader under the same
// root reads them into the same list.
bool ControlCollectionLoader::OnNode(xml::Provider& provider, std::string_view name) {
    if (name == "Resource") {
        detail::ResourceDef resource;
        if (!xml::read_table(provider, resource, detail::resource_fields()))
            return false;
        ControlCollectionLoader more(root_, out_);
        detail::LoadDocument(kesto::FilesystemString(resource.path), "Controls", more,
                             "game::controls::ControlCollectionLoaderImpl::OnNode",
                             "load() failed");
        return true;
    }
    if (!IsControlClass(name))
        return false; // the reader logs the unknown name
    ControlLoader loader(root_, name);
    if (!provider.ParseObject(loader))
        return false;
    // Controls are appended in document order.
    out_.push_back(loader.Take());
    return true;
}

} // namespace game::controls
