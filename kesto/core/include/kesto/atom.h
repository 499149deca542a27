#pragma once
// Interned names.
//
// Equal texts give the same atom, so comparing two names is comparing two
// pointers. The empty name is atom 0; every new text takes the next number in
// order of first use. The table is process-wide, guarded by a lock, and never
// shrinks: an atom's text stays valid for the whole run, so reading it needs
// no lock.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kesto {

class Atom {
public:
    struct Entry {
        std::uint32_t id;
        std::string text;
    };

    Atom() noexcept; // the empty name, atom 0
    explicit Atom(std::string_view text);
    Atom(const char* text) : Atom(std::string_view(text)) {}

    std::uint32_t id() const noexcept { return entry_->id; }
    const std::string& str() const noexcept { return entry_->text; }
    const char* c_str() const noexcept { return entry_->text.c_str(); }
    bool empty() const noexcept { return entry_->id == 0; }

    friend bool operator==(Atom a, Atom b) noexcept { return a.entry_ == b.entry_; }
    friend bool operator!=(Atom a, Atom b) noexcept { return a.entry_ != b.entry_; }
    // Ordered by number, i.e. by first use; useful for maps, not for display.
    friend bool operator<(Atom a, Atom b) noexcept { return a.entry_->id < b.entry_->id; }

    // Number of atoms interned so far (the empty one included).
    static std::uint32_t count();

private:
    const Entry* entry_;
};

} // namespace kesto

template <> struct std::hash<kesto::Atom> {
    std::size_t operator()(kesto::Atom a) const noexcept { return a.id(); }
};
