/*
 * Keeps one process-wide Log that LogCreator creates and destroys, and that log(), log_exists()
 * and log_if_exists() reach through an atomic pointer. Each write goes to stdout while echo is on,
 * then to every sink in ascending id order, all under the Log's mutex. The release store in
 * LogCreator pairs with the acquire loads, so readers see a fully built Log, and g_creation orders
 * creation against destruction.
 */
#include "kesto/logs/log.h"

#include "kesto/gluck.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace kesto::logs {
namespace {
std::atomic<Log*> g_log{nullptr};
std::mutex g_creation;
} // namespace

struct Log::Impl {
    std::mutex lock;
    std::map<int, Sink> sinks;
    // Ids count up from 1 and are not reused after remove_sink.
    int next_sink = 1;
    bool echo = true;
};

Log::Log() : impl_(new Impl) {}
Log::~Log() { delete impl_; }

void Log::write(std::string_view text) {
    std::lock_guard guard(impl_->lock);
    if (impl_->echo) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    // Sinks run with the lock held, so a sink must not call write, add_sink or remove_sink on this
    // Log.
    for (auto& [id, sink] : impl_->sinks)
        sink(text);
}

int Log::add_sink(Sink sink) {
    std::lock_guard guard(impl_->lock);
    int id = impl_->next_sink++;
    impl_->sinks.emplace(id, std::move(sink));
    return id;
}

void Log::remove_sink(int id) {
    std::lock_guard guard(impl_->lock);
    impl_->sinks.erase(id);
}

void Log::set_echo(bool on) {
    std::lock_guard guard(impl_->lock);
    impl_->echo = on;
}

Log& log() {
    Log* l = g_log.load(std::memory_order_acquire);
    if (!l)
        throw Gluck("kesto::logs::log", "Log char don't exists");
    return *l;
}

bool log_exists() { return g_log.load(std::memory_order_acquire) != nullptr; }

void log_if_exists(std::string_view text) {
    if (Log* l = g_log.load(std::memory_order_acquire))
        l->write(text);
}

LogCreator::LogCreator() {
    std::lock_guard guard(g_creation);
    if (g_log.load())
        throw Gluck("kesto::logs::LogCreator::LogCreator", "log already exist");
    g_log.store(new Log, std::memory_order_release);
}

LogCreator::~LogCreator() {
    std::lock_guard guard(g_creation);
    delete g_log.exchange(nullptr);
}

} // namespace kesto::logs
