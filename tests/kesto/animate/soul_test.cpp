/*
 * Exercises Soul and its single registry, Soul::Creator. Souls made while a registry lives join
 * it, Soul::update calls life_cycle on each active one in registration order, and delete_later
 * holds objects until an update ends. Probe records its name in a shared list and runs an optional
 * action from inside life_cycle. This lets tests destroy, create or queue objects in the middle of
 * an update. Tracked counts its own destruction.
 */
#include "kesto/animate/soul.h"

#include "kesto/gluck.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kesto::animate::Soul;

// A soul that logs its calls and can run an action from inside them.
struct Probe : Soul {
    Probe(std::string name, std::vector<std::string>& calls) : name(std::move(name)), calls(calls) {}
    void life_cycle(double dt) override {
        calls.push_back(name);
        last_dt = dt;
        if (action)
            action();
    }
    std::string name;
    // A reference, so the caller's list must outlive the probe.
    std::vector<std::string>& calls;
    std::function<void()> action;
    double last_dt = 0;
};

struct Tracked {
    explicit Tracked(int& deaths) : deaths(deaths) {}
    ~Tracked() { ++deaths; }
    int& deaths;
};

// While one registry lives, constructing another throws a Gluck.
TEST(SoulTest, SecondCreatorIsRefused) {
    Soul::Creator creator;
    try {
        Soul::Creator second;
        FAIL() << "second registry accepted";
    } catch (const kesto::Gluck& error) {
        EXPECT_EQ(error.where(), "kesto::animate::Soul::Creator::Creator");
        EXPECT_EQ(error.description(), "Souls already created");
    }
}

TEST(SoulTest, UpdateCallsSoulsInRegistrationOrderAndHonoursSetActive) {
    Soul::Creator creator;
    std::vector<std::string> calls;
    Probe a("a", calls), b("b", calls), c("c", calls);
    b.set_active(false);
    Soul::update(0.25);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    EXPECT_DOUBLE_EQ(a.last_dt, 0.25);

    calls.clear();
    // Reactivating puts the soul at the end of the order, so b now follows c.
    b.set_active(true); // goes to the end
    Soul::update(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(Soul::registered_count(), 3u);
}

TEST(SoulTest, SoulsChangingTheListDuringAnUpdate) {
    Soul::Creator creator;
    std::vector<std::string> calls;
    auto doomed = std::make_unique<Probe>("doomed", calls);
    std::unique_ptr<Probe> born;
    Probe killer("killer", calls);
    killer.action = [&] {
        doomed.reset();
        // The guard keeps killer from creating a second soul if it runs again.
        if (!born)
            born = std::make_unique<Probe>("born", calls);
    };
    // killer runs first: it destroys the soul after it and adds a new one,
    // which is called in the same update.
    Probe* moved = doomed.get();
    // Deactivating and reactivating moves doomed to the end, behind killer, so killer runs first.
    moved->set_active(false);
    moved->set_active(true);
    Soul::update(0.1);
    // doomed is destroyed before its turn and is not called. born joins during the update and is
    // called in it.
    EXPECT_EQ(calls, (std::vector<std::string>{"killer", "born"}));
}

TEST(SoulTest, DeleteLaterWaitsForTheEndOfTheUpdate) {
    int deaths = 0;
    {
        Soul::Creator creator;
        std::vector<std::string> calls;
        Probe queuer("q", calls);
        bool alive_during_update = false;
        queuer.action = [&] {
            // Queues only once. alive_during_update becomes true only if the queued object was not
            // destroyed at once.
            if (deaths == 0 && !alive_during_update) {
                Soul::delete_later(std::make_unique<Tracked>(deaths));
                alive_during_update = deaths == 0;
            }
        };
        Soul::delete_later(std::make_unique<Tracked>(deaths));
        EXPECT_EQ(deaths, 0);
        Soul::update(0.1);
        EXPECT_TRUE(alive_during_update);
        // Both queued objects, one queued before the update and one from within it, die when the
        // update ends.
        EXPECT_EQ(deaths, 2);
        Soul::delete_later(std::make_unique<Tracked>(deaths));
    }
    // The registry's end frees what is still queued.
    EXPECT_EQ(deaths, 3);
}

TEST(SoulTest, WithoutRegistrySoulsStayUnregisteredAndOutliveIt) {
    std::vector<std::string> calls;
    Probe before("before", calls);
    EXPECT_FALSE(before.is_registered());
    auto creator = std::make_unique<Soul::Creator>();
    auto inside = std::make_unique<Probe>("inside", calls);
    EXPECT_TRUE(inside->is_registered());
    // While registration is disabled, new souls are not registered even though a registry exists.
    Soul::set_registration_enabled(false);
    Probe muted("muted", calls);
    Soul::set_registration_enabled(true);
    EXPECT_FALSE(muted.is_registered());
    creator.reset();
    EXPECT_FALSE(inside->is_registered());
    // After the registry ends the soul is unregistered, so destroying it must not reach the
    // registry.
    inside.reset(); // must not touch the dead registry
    Soul::update(0.1);
    EXPECT_TRUE(calls.empty());
}

} // namespace
