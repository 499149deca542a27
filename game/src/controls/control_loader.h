#pragma once
// Readers of the "Controls" element and of each control in it.

#include "game/controls/control.h"
#include "kesto/xml/object.h"

#include <memory>
#include <string>
#include <vector>

namespace game::controls {

using ControlList = std::vector<std::unique_ptr<Control>>;

// Reads control elements (and "Resource" documents of more controls) and
// appends the controls to out. The root node must exist.
class ControlCollectionLoader : public kesto::xml::ObjectANSI {
public:
    ControlCollectionLoader(kesto::lib3d::node::Node* root, ControlList& out);
    bool OnNode(kesto::xml::Provider& provider, std::string_view name) override;

private:
    kesto::lib3d::node::Node* root_;
    ControlList& out_;
};

} // namespace game::controls
