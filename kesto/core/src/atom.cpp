/*
 * Interns strings into one process-wide table, so each distinct text maps to a single shared Entry
 * numbered in insertion order, with the empty string always entry 0. Every lookup and insertion
 * holds the table's mutex. The deque keeps entry addresses fixed, so the index's string_view keys
 * and the pointers handed to atoms stay valid for the whole run.
 */
#include "kesto/atom.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace kesto {
namespace {

struct AtomTable {
    std::mutex lock;
    std::deque<Atom::Entry> entries; // a deque never moves its elements
    std::unordered_map<std::string_view, const Atom::Entry*> index;
    const Atom::Entry* empty;

    AtomTable() {
        entries.push_back({0, std::string()});
        empty = &entries.back();
        index.emplace(std::string_view(empty->text), empty);
    }

    const Atom::Entry* intern(std::string_view text) {
        std::lock_guard guard(lock);
        if (auto it = index.find(text); it != index.end())
            return it->second;
        // The new entry's number is the count before insertion; with only the empty entry present,
        // the first interned text gets 1.
        entries.push_back({static_cast<std::uint32_t>(entries.size()), std::string(text)});
        const Atom::Entry* e = &entries.back();
        index.emplace(std::string_view(e->text), e);
        return e;
    }
};

AtomTable& table() {
    // Leaked on purpose: atoms may be used by static objects during shutdown.
    static AtomTable* t = new AtomTable;
    return *t;
}

} // namespace

Atom::Atom() noexcept : entry_(table().empty) {}

Atom::Atom(std::string_view text) : entry_(table().intern(text)) {}

std::uint32_t Atom::count() {
    AtomTable& t = table();
    std::lock_guard guard(t.lock);
    return static_cast<std::uint32_t>(t.entries.size());
}

} // namespace kesto
