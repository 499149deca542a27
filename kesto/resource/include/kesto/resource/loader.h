#pragma once
// The background loader: one worker thread that reads whole resources into
// memory ahead of time.
//
// ActiveMultithreaded (the creator) starts the worker; at most one may live,
// a second throws Gluck("kesto::resource::ActiveMultithreaded::Creator::Creator",
// "ActiveMultithreadedLoader::loader already exist"). A Request enqueues its
// name when constructed; the worker loads requests in FIFO order. The queue
// and the request being loaded are guarded by two locks, always taken in that
// order. Destroying a request that is not done cancels it: a queued request
// leaves the queue, and the one being loaded is waited for.

#include "kesto/resource/resource.h"

#include <atomic>
#include <memory>

namespace kesto::resource {

class Request : public Resource {
public:
    // Enqueues the name with the running loader. Without a loader the
    // request is loaded at once on the calling thread.
    explicit Request(FilesystemString name);
    ~Request() override;

    bool is_ready() const { return done_.load(std::memory_order_acquire); }
    // Found and fully read (meaningful once ready).
    bool is_valid() const override { return valid_.load(std::memory_order_acquire); }

    std::size_t read(void* buffer, std::size_t count) override;
    std::size_t skip(std::size_t count) override;
    std::size_t get_size() const override;
    std::size_t tell() const override { return position_; }
    const std::string& name() const override { return name_.str(); }

    // Called by the loader's worker (or inline without a loader).
    void load();

private:
    FilesystemString name_;
    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
    std::atomic<bool> valid_{true};
    std::atomic<bool> done_{false};
};

class ActiveMultithreaded {
public:
    ActiveMultithreaded();
    ~ActiveMultithreaded(); // sets the stop flag and joins the worker
    ActiveMultithreaded(const ActiveMultithreaded&) = delete;
    ActiveMultithreaded& operator=(const ActiveMultithreaded&) = delete;

    // True while a loader is alive.
    static bool exists();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace kesto::resource
