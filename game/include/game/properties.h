#pragma once
// A table of named values as screen documents, controls and the balance
// table write them: <Properties><Property Name="..." Value="..."/></Properties>.

#include "kesto/xml/object.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace game {

class Properties {
public:
    // A later value under the same name replaces the earlier one.
    void Set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }
    bool Has(std::string_view name) const { return values_.find(name) != values_.end(); }
    // The value, or fallback when absent.
    std::string Get(std::string_view name, std::string_view fallback = {}) const;
    // The value read as a boolean (the XML layer's spellings) or a number;
    // fallback when absent or unreadable.
    bool GetBool(std::string_view name, bool fallback = false) const;
    int GetInt(std::string_view name, int fallback = 0) const;
    double GetDouble(std::string_view name, double fallback = 0) const;
    const std::map<std::string, std::string, std::less<>>& All() const { return values_; }
    bool Empty() const { return values_.empty(); }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// Reads a "Properties" element ("Property" children with "Name" and "Value";
// strict: anything else is rejected) into a table.
class PropertiesLoader : public kesto::xml::ObjectANSI {
public:
    explicit PropertiesLoader(Properties& target) : target_(target) {}
    bool OnNode(kesto::xml::Provider& provider, std::string_view name) override;

private:
    Properties& target_;
};

} // namespace game
