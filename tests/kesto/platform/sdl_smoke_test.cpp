// The SDL platform under the off-screen video driver: a real window, a few
// frames of the real loop, calls from another thread, the instance socket.

#include "kesto/app/application.h"
#include "kesto/gluck.h"
#include "kesto/input/hard/window.h"
#include "kesto/platform/sdl/sdl_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace kesto;

// The graphics driver SDL loads for the off-screen window keeps an
// allocation past its unloading, which the leak checker would report at
// exit; this binary holds nothing else worth a leak check.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

class FewFrames : public Application {
public:
    using Application::Application;
    int frames = 0;
    double total = 0;
    bool Update(double dt) override {
        total += dt;
        return ++frames < 5;
    }
};

std::unique_ptr<platform::sdl::SdlPlatform> start_sdl() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    try {
        return std::make_unique<platform::sdl::SdlPlatform>();
    } catch (const Gluck& e) {
        return nullptr;
    }
}

} // namespace

TEST(SdlPlatform, WindowLoopCallsAndInstance) {
    auto sdl = start_sdl();
    if (!sdl)
        GTEST_SKIP() << "no SDL video here";
    input::Manager::Creator input_manager;
    input::hard::window::Creator devices(true, true);
    WindowCreator window(*sdl, {320, 200}, false);
    EXPECT_TRUE(sdl->has_window());
    EXPECT_EQ(sdl->client_size().x, 320);

    FewFrames app(*sdl, "KestoSmoke", "");
    EXPECT_TRUE(sdl->signal_running_instance("KestoSmoke"));
    EXPECT_FALSE(sdl->signal_running_instance("KestoSmokeOther"));

    std::vector<int> order;
    std::thread worker([&] {
        app.PostToMainThread([&] { order.push_back(1); });
        app.RunOnMainThread([&] { order.push_back(2); });
    });
    app.run();
    worker.join();
    EXPECT_EQ(app.frames, 5);
    // Five frames, each resting to at most 60 a second.
    EXPECT_GT(app.total, 3 * (1.0 / 60) * 0.9);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_GT(sdl->frequency(), 0u);
}
