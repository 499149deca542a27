/*
 * Builds exception messages as "where: description"; a bad-resource error appends the quoted
 * resource name to that message.
 */
#include "kesto/gluck.h"

#include <utility>

namespace kesto {

Gluck::Gluck(std::string where, std::string description)
    : where_(std::move(where)), description_(std::move(description)),
      what_(where_ + ": " + description_) {}

GluckBadResource::GluckBadResource(std::string where, std::string description,
                                   std::string resource)
    : Gluck(std::move(where), std::move(description)), resource_(std::move(resource)) {
    what_ += " (resource \"" + resource_ + "\")";
}

} // namespace kesto
