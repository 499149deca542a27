// The streaming reader over arbitrary bytes: a generic tree of objects that
// knows a small vocabulary of names and runs every value conversion on every
// attribute it accepts.

#include "kesto/gluck.h"
#include "kesto/text.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/stream_resource.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>

namespace {

using namespace kesto;
using namespace kesto::xml;

constexpr std::array<std::string_view, 6> kElements{"Scene", "Node", "Frame", "Item", "Group", "a"};
constexpr std::array<std::string_view, 9> kAttributes{"name",  "position", "rotation",
                                                      "rect",  "visible",  "count",
                                                      "scale", "id",       "b"};

template <class C> void convert_all(std::basic_string_view<C> value) {
    bool b;
    int i;
    std::int16_t s;
    unsigned u;
    float f;
    double d;
    Vector2f v2;
    Vector3f v3;
    Recti r;
    convert(value, b);
    convert(value, i);
    convert(value, s);
    convert(value, u);
    convert(value, f);
    convert(value, d);
    convert(value, v2);
    convert(value, v3);
    convert(value, r);
}

template <std::size_t N> bool known(const std::array<std::string_view, N>& list, std::string_view n) {
    for (std::string_view k : list)
        if (k == n)
            return true;
    return false;
}

class Generic : public ObjectANSI, public ObjectUnicode {
public:
    explicit Generic(std::deque<Generic>& pool) : pool_(pool) {}
    using ObjectANSI::OnAttribute;
    using ObjectANSI::OnNode;
    using ObjectUnicode::OnNode;

    bool OnAttribute(Provider&, std::string_view name, std::string_view value) override {
        if (!known(kAttributes, name))
            return false;
        convert_all(value);
        return true;
    }
    bool OnNode(Provider& provider, std::string_view name) override {
        if (!known(kElements, name))
            return false;
        return provider.ParseObject(pool_.emplace_back(pool_));
    }
    // The wide facet sees the decoded values and refuses everything, so the
    // narrow facet is always asked as well.
    bool OnAttribute(Provider&, std::u16string_view name, std::u16string_view value) override {
        convert_all(value);
        return false;
    }
    bool OnEndNode(Provider&) override { return ++ends_ % 7 != 0 || pool_.size() < 1000; }

private:
    std::deque<Generic>& pool_;
    int ends_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The conversions on their own, over the raw bytes.
    convert_all(bytes);
    if (is_valid_utf8(bytes))
        convert_all(std::u16string_view(to_wide(bytes)));

    std::deque<Generic> pool;
    Generic top(pool);
    try {
        parse_memory(bytes, "Scene", top, "fuzz.xml");
    } catch (const Gluck&) {
    }
    return 0;
}
