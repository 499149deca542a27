// World files over arbitrary bytes: loading either fails cleanly or gives a
// world that can be stepped and picked.

#include "physics/world.h"

#include "kesto/gluck.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto world = physics::World::CreateFromMemory(bytes, "fuzz.world");
        for (int i = 0; i < 3; ++i)
            world->step(1.0f / 60.0f);
        world->pick({10.0f, 10.0f});
    } catch (const kesto::Gluck&) {
    }
    return 0;
}
