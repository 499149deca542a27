/*
 * Tests the background loader: Request, the single ActiveMultithreaded worker, and a Manager built
 * by an installed factory. GatedSource blocks each open until the test opens a gate, recording
 * starts and finishes in a Shared block guarded by one mutex and condition variable. This lets a
 * test hold the worker inside one load, queue more requests behind it, and then release them. The
 * fixture installs a factory whose manager holds only a GatedSource, and clears the factory on
 * destruction. The cases cover load order, names that are not found, cancelling queued and
 * in-flight requests, the one-loader rule, and a resource that reports more bytes than it holds.
 */
#include "kesto/resource/loader.h"

#include "kesto/gluck.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace kesto::resource;
using kesto::FilesystemString;
using namespace std::chrono_literals;

namespace {

// A source whose loads can be held at a gate, so a test decides when each
// one finishes. Names starting with "missing" are not found.
class GatedSource : public Source {
public:
    // State shared by the test thread and the loader's worker. Every field is touched only with
    // lock held, and changed is notified after each change so that waiters re-check their
    // condition.
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        bool gate_open = true;
        std::vector<std::string> started;
        std::vector<std::string> finished;
    };
    explicit GatedSource(std::shared_ptr<Shared> s) : s_(std::move(s)) {}

    std::unique_ptr<Resource> open(const FilesystemString& name) override {
        // The start is recorded and notified before waiting, so wait_started can tell the worker
        // is parked here. The resource's bytes are the name's own characters, so contents() of a
        // request equals its name.
        std::unique_lock l(s_->lock);
        s_->started.push_back(name.str());
        s_->changed.notify_all();
        s_->changed.wait(l, [&] { return s_->gate_open; });
        s_->finished.push_back(name.str());
        s_->changed.notify_all();
        // rfind at position 0 matches only a prefix, so any name beginning with "missing" returns
        // null.
        if (name.str().rfind("missing", 0) == 0)
            return nullptr;
        return std::make_unique<MemoryResource>(
            std::vector<std::uint8_t>(name.str().begin(), name.str().end()), name.str());
    }

private:
    std::shared_ptr<Shared> s_;
};

class Loader : public ::testing::Test {
protected:
    Loader() : shared(std::make_shared<GatedSource::Shared>()) {
        // The lambda captures the shared pointer by value, so every manager the factory builds
        // reports into the same Shared block as the fixture.
        install_manager_factory([s = shared] {
            auto m = std::make_unique<Manager>();
            m->add_source(std::make_unique<GatedSource>(s));
            return m;
        });
    }
    // Clearing the factory keeps later tests from getting a manager tied to this test's Shared
    // block.
    ~Loader() override { install_manager_factory(nullptr); }

    void close_gate() {
        std::lock_guard l(shared->lock);
        shared->gate_open = false;
    }
    void open_gate() {
        std::lock_guard l(shared->lock);
        shared->gate_open = true;
        shared->changed.notify_all();
    }
    // Waits until at least n opens have begun, not finished. The predicate form also guards
    // against spurious wakeups.
    void wait_started(std::size_t n) {
        std::unique_lock l(shared->lock);
        shared->changed.wait(l, [&] { return shared->started.size() >= n; });
    }
    static void wait_ready(const Request& r) {
        while (!r.is_ready())
            std::this_thread::sleep_for(1ms);
    }
    // Sizes the buffer from get_size, then trims it to what read returns. A missing or failed
    // request has size 0 and so gives "".
    static std::string contents(Request& r) {
        std::string out(r.get_size(), '\0');
        out.resize(r.read(out.data(), out.size()));
        return out;
    }

    std::shared_ptr<GatedSource::Shared> shared;
};

TEST_F(Loader, LoadsInOrderAndMissingEndsDoneButNotValid) {
    ActiveMultithreaded loader;
    close_gate();
    Request first("first");
    // With the gate closed the worker is stuck in "first", so "missing" and "third" stay queued
    // and "missing" cannot be ready yet.
    wait_started(1); // the worker is held inside the first load
    Request second("missing");
    Request third("third");
    EXPECT_FALSE(second.is_ready());
    EXPECT_EQ(second.get_size(), 0u);
    open_gate();
    wait_ready(first);
    wait_ready(second);
    wait_ready(third);
    // The finished order matches the submission order, including the not-found name.
    EXPECT_EQ(shared->finished, (std::vector<std::string>{"first", "missing", "third"}));
    EXPECT_TRUE(first.is_valid());
    EXPECT_EQ(contents(third), "third");
    EXPECT_FALSE(second.is_valid());
    EXPECT_EQ(contents(second), "");
}

TEST_F(Loader, CancellingAQueuedRequestRemovesIt) {
    ActiveMultithreaded loader;
    close_gate();
    Request busy("busy");
    wait_started(1);
    auto queued = std::make_unique<Request>("queued");
    Request after("after");
    // Destroying the queued request before the gate opens takes it out of the queue, so the source
    // never sees "queued".
    queued.reset();
    open_gate();
    wait_ready(after);
    EXPECT_EQ(shared->finished, (std::vector<std::string>{"busy", "after"}));
}

TEST_F(Loader, CancellingDuringALoadWaitsForIt) {
    ActiveMultithreaded loader;
    close_gate();
    auto request = std::make_unique<Request>("slow");
    wait_started(1);
    std::atomic<bool> returned{false};
    bool load_finished_first = false;
    // The reset runs on another thread because destroying an in-flight request blocks until its
    // load ends. The check under the lock confirms the load had finished by the time the
    // destructor returned.
    std::thread canceller([&] {
        request.reset();
        {
            std::lock_guard l(shared->lock);
            load_finished_first = shared->finished.size() == 1;
        }
        returned = true;
    });
    // Fifty milliseconds gives the canceller time to return if it were not blocked; returned still
    // being false shows that it is.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned.load()); // still held by the load in progress
    open_gate();
    canceller.join();
    EXPECT_TRUE(load_finished_first);
    // the loader keeps working after the cancel
    Request next("next");
    wait_ready(next);
    EXPECT_EQ(contents(next), "next");
}

TEST_F(Loader, SecondLoaderIsRefusedAndRequestsWithoutOneLoadAtOnce) {
    {
        ActiveMultithreaded loader;
        EXPECT_TRUE(ActiveMultithreaded::exists());
        // A second loader constructed while one exists throws kesto::Gluck, with the location and
        // message checked below.
        try {
            ActiveMultithreaded second;
            FAIL() << "a second loader was created";
        } catch (const kesto::Gluck& e) {
            EXPECT_EQ(e.where(), "kesto::resource::ActiveMultithreaded::Creator::Creator");
            EXPECT_EQ(e.description(), "ActiveMultithreadedLoader::loader already exist");
        }
    }
    EXPECT_FALSE(ActiveMultithreaded::exists());
    // With no loader alive, a Request loads during its construction and is ready at once.
    Request inline_request("direct");
    EXPECT_TRUE(inline_request.is_ready());
    EXPECT_EQ(contents(inline_request), "direct");
}

TEST_F(Loader, ShortStreamEndsNotValid) {
    // a source that states more bytes than it delivers
    class Liar : public MemoryResource {
    public:
        Liar() : MemoryResource({'a', 'b'}) {}
        // Reports 10 bytes while holding 2, so the load reads short. The request must still end
        // ready, but not valid and with size 0.
        std::size_t get_size() const override { return 10; }
    };
    class LiarSource : public Source {
        std::unique_ptr<Resource> open(const FilesystemString&) override {
            return std::make_unique<Liar>();
        }
    };
    install_manager_factory([] {
        auto m = std::make_unique<Manager>();
        m->add_source(std::make_unique<LiarSource>());
        return m;
    });
    ActiveMultithreaded loader;
    Request r("short");
    wait_ready(r);
    EXPECT_FALSE(r.is_valid());
    EXPECT_EQ(r.get_size(), 0u);
}

} // namespace
