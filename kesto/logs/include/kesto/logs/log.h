#pragma once
// The process-wide log.
//
// Created once by the application through LogCreator and destroyed with it;
// asking for it before it exists is a Gluck. Every message goes to standard
// output as it is (loaders end their lines with "\n" themselves). Writes are
// serialised by a lock, so the background loader may log too.
//
// Tests can add a sink that sees every message, to check what was logged.

#include <functional>
#include <string_view>

namespace kesto::logs {

class Log {
public:
    using Sink = std::function<void(std::string_view)>;

    void write(std::string_view text);
    // Adds a listener that receives every message after stdout does; returns
    // an id for remove_sink. Sinks are called under the log's lock.
    int add_sink(Sink sink);
    void remove_sink(int id);
    // Whether messages also go to standard output (on by default).
    void set_echo(bool on);

private:
    friend class LogCreator;
    Log();
    ~Log();
    struct Impl;
    Impl* impl_;
};

// The log; throws Gluck("kesto::logs::log", "Log char don't exists") when no
// LogCreator is alive.
Log& log();
// True while a LogCreator is alive.
bool log_exists();
// Writes when the log exists and does nothing otherwise (for code that may
// run before start-up or after shutdown, such as static destructors).
void log_if_exists(std::string_view text);

class LogCreator {
public:
    // A second live creator throws Gluck("kesto::logs::LogCreator::LogCreator",
    // "log already exist").
    LogCreator();
    ~LogCreator();
    LogCreator(const LogCreator&) = delete;
    LogCreator& operator=(const LogCreator&) = delete;
};

} // namespace kesto::logs
