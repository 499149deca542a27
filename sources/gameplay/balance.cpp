/*
 * Builds Balance from "data/balance.xml". Read loads the raw bytes through the resource manager,
 * and FromText parses a Balance root. Each Property child of that root gives a Name and Value pair
 * for a name-to-text map. Six known keys are then laid over the built-in values. A missing
 * resource, a failed parse or a thrown Gluck each give the built-in values. Instance keeps the
 * result in a function-local static, so the file is read on the first call only.
 */
#include "gameplay/balance.h"

#include "kesto/gluck.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/object.h"
#include "kesto/xml/stream_resource.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace tarbell {

namespace {

constexpr const char* kBalanceFile = "data/balance.xml";

using Values = std::map<std::string, std::string, std::less<>>;

class PropertyReader : public kesto::xml::ObjectANSI {
public:
    // Only Name and Value are taken; any other attribute makes the handler return false.
    bool OnAttribute(kesto::xml::Provider&, std::string_view name, std::string_view value) override {
        if (name == "Name")
            name_ = value;
        else if (name == "Value")
            value_ = value;
        else
            return false;
        return true;
    }
    std::string name_, value_;
};

class BalanceReader : public kesto::xml::ObjectANSI {
public:
    bool OnNode(kesto::xml::Provider& provider, std::string_view name) override {
        if (name != "Property")
            return false;
        PropertyReader property;
        if (!provider.ParseObject(property))
            return false;
        // A Property without a Name is stored under the empty key, which no Apply call looks up.
        values[property.name_] = property.value_; // a later entry wins
        return true;
    }
    Values values;
};

// Reals are truncated toward zero; text that is no number, or a number no
// int can hold, keeps the built-in value.
void Apply(const Values& values, std::string_view key, int& field) {
    auto it = values.find(key);
    if (it == values.end())
        return;
    double value = 0;
    if (!kesto::xml::convert(it->second, value) || !std::isfinite(value))
        return;
    // Truncates toward zero: "2.9" gives 2 and "-1.5" gives -1. "3e9" is finite but above int's
    // maximum, so the field keeps its built-in value.
    value = std::trunc(value);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return;
    field = static_cast<int>(value);
}

} // namespace

Balance Balance::FromText(std::string_view xml) {
    Balance balance;
    BalanceReader reader;
    try {
        // A false from the parser discards even the values read before the failure.
        if (!kesto::xml::parse_memory(xml, "Balance", reader, kBalanceFile))
            return balance;
    } catch (const kesto::Gluck&) {
        return balance;
    }
    const Values& v = reader.values;
    Apply(v, "ManaPerMonsterTap", balance.manaPerMonsterTap);
    Apply(v, "ManaPerMonsterTapInRedZone", balance.manaPerMonsterTapInRedZone);
    Apply(v, "ManaPerFishTap", balance.manaPerFishTap);
    Apply(v, "MoneybagsScore", balance.moneybagsScore);
    Apply(v, "EpicfailScore", balance.epicfailScore);
    Apply(v, "ZenPrice", balance.zenPrice);
    return balance;
}

Balance Balance::Read() {
    auto stream = kesto::resource::create_resource(kesto::FilesystemString(kBalanceFile));
    if (!stream || !stream->is_valid())
        return Balance{};
    std::vector<std::uint8_t> bytes = kesto::resource::read_all(*stream);
    return FromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

const Balance& Balance::Instance() {
    // A function-local static is initialised once, on the first call, so later calls never reread
    // the file.
    static const Balance instance = Read();
    return instance;
}

} // namespace tarbell
