#pragma once
// The callback object that reads a world file's root element into a World.

#include "physics/factory.h"
#include "physics/world.h"

#include "kesto/xml/object.h"

#include <vector>

namespace physics::detail {

class WorldReader : public kesto::xml::ObjectANSI {
public:
    explicit WorldReader(World& world) : world_(world) {}

    bool OnAttribute(kesto::xml::Provider& provider, std::string_view name,
                     std::string_view value) override;
    bool OnNode(kesto::xml::Provider& provider, std::string_view name) override;
    // Makes the joints, now that every body exists.
    bool OnEndNode(kesto::xml::Provider& provider) override;

private:
    World& world_;
    std::vector<JointDefinition> joints_;
};

} // namespace physics::detail
