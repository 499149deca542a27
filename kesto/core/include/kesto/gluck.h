#pragma once
// The engine's two exception types for bad data and missing files.
//
// A programming mistake is an assertion; everything that comes from outside
// (a file that is absent, malformed or refers to something unknown) is a
// Gluck carrying the qualified name of the function that noticed it, and a
// GluckBadResource adds the name of the offending resource. Nothing below the
// process entry catches them.

#include <exception>
#include <string>

namespace kesto {

class Gluck : public std::exception {
public:
    Gluck(std::string where, std::string description);

    // Qualified function name, e.g. "kesto::xml::StreamResourceImpl::ParseObject".
    const std::string& where() const noexcept { return where_; }
    const std::string& description() const noexcept { return description_; }

    // "where: description" (plus the resource for GluckBadResource).
    const char* what() const noexcept override { return what_.c_str(); }

protected:
    std::string where_;
    std::string description_;
    std::string what_;
};

class GluckBadResource : public Gluck {
public:
    GluckBadResource(std::string where, std::string description, std::string resource);

    const std::string& resource() const noexcept { return resource_; }

private:
    std::string resource_;
};

} // namespace kesto
