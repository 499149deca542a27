// The background loader: one worker thread, a FIFO queue and two locks.
//
// Lock order is always: the registry lock (which loader is alive), then the
// queue lock, then the current-request lock. The worker never holds two at
// once. A request that is destroyed before it is done removes itself from
// the queue, or, when it is being loaded, waits on the current-request lock
// until the load has finished.

#include "kesto/resource/loader.h"

#include "kesto/gluck.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace kesto::resource {

struct ActiveMultithreaded::Impl {
    std::mutex queue_lock;
    std::condition_variable wake; // used with queue_lock
    std::deque<Request*> queue;
    std::mutex current_lock;
    // Set by the worker under the queue lock, cleared under the current
    // lock; read under either.
    std::atomic<Request*> current{nullptr};
    std::atomic<bool> stop{false};
    std::thread worker;

    void run();
    void enqueue(Request* r);
    void cancel(Request* r);
};

namespace {

std::mutex& registry_lock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
ActiveMultithreaded::Impl* g_loader = nullptr; // guarded by registry_lock()

} // namespace

void ActiveMultithreaded::Impl::run() {
    using namespace std::chrono_literals;
    while (!stop.load()) {
        {
            std::unique_lock q(queue_lock);
            // Idle: wake on a new request or the stop flag, and at the latest
            // after 100 ms.
            if (queue.empty())
                wake.wait_for(q, 100ms, [&] { return stop.load() || !queue.empty(); });
            if (!queue.empty()) {
                current.store(queue.front());
                queue.pop_front();
            }
        }
        std::lock_guard c(current_lock);
        if (Request* r = current.load()) {
            r->load();
            current.store(nullptr);
        }
    }
}

void ActiveMultithreaded::Impl::enqueue(Request* r) {
    {
        std::lock_guard q(queue_lock);
        queue.push_back(r);
    }
    wake.notify_one();
}

void ActiveMultithreaded::Impl::cancel(Request* r) {
    std::lock_guard q(queue_lock);
    if (current.load() == r) {
        // Waits for a load in progress; the worker cannot pick a new current
        // request meanwhile because we hold the queue lock.
        std::lock_guard c(current_lock);
        current.store(nullptr);
        return;
    }
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (*it == r) {
            queue.erase(it);
            break;
        }
    }
}

ActiveMultithreaded::ActiveMultithreaded() : impl_(std::make_unique<Impl>()) {
    std::lock_guard reg(registry_lock());
    if (g_loader)
        throw Gluck("kesto::resource::ActiveMultithreaded::Creator::Creator",
                    "ActiveMultithreadedLoader::loader already exist");
    impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
    g_loader = impl_.get();
}

ActiveMultithreaded::~ActiveMultithreaded() {
    {
        std::lock_guard reg(registry_lock());
        g_loader = nullptr;
    }
    {
        std::lock_guard q(impl_->queue_lock);
        impl_->stop.store(true);
    }
    impl_->wake.notify_all();
    impl_->worker.join();
}

bool ActiveMultithreaded::exists() {
    std::lock_guard reg(registry_lock());
    return g_loader != nullptr;
}

Request::Request(FilesystemString name) : name_(std::move(name)) {
    {
        std::lock_guard reg(registry_lock());
        if (g_loader) {
            g_loader->enqueue(this);
            return;
        }
    }
    load();
}

Request::~Request() {
    if (is_ready())
        return;
    std::lock_guard reg(registry_lock());
    if (g_loader)
        g_loader->cancel(this);
}

void Request::load() {
    try {
        std::unique_ptr<Resource> source = create_resource(name_);
        if (!source) {
            valid_.store(false);
        } else {
            std::size_t size = source->get_size();
            buffer_.assign(size, 0);
            std::size_t got = 0;
            while (got < size) {
                std::size_t n = source->read(buffer_.data() + got, size - got);
                if (n == 0)
                    break;
                got += n;
            }
            if (got < size)
                valid_.store(false);
        }
    } catch (...) {
        // A failure of the file layer (memory, a throwing source) must not
        // end the worker thread; the request just fails.
        valid_.store(false);
    }
    if (!valid_.load())
        buffer_.clear();
    done_.store(true, std::memory_order_release);
}

std::size_t Request::read(void* buffer, std::size_t count) {
    if (!is_ready())
        return 0;
    std::size_t n = std::min(count, buffer_.size() - position_);
    if (n > 0)
        std::memcpy(buffer, buffer_.data() + position_, n);
    position_ += n;
    return n;
}

std::size_t Request::skip(std::size_t count) {
    if (!is_ready())
        return 0;
    std::size_t n = std::min(count, buffer_.size() - position_);
    position_ += n;
    return n;
}

std::size_t Request::get_size() const { return is_ready() ? buffer_.size() : 0; }

} // namespace kesto::resource
