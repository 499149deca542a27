#pragma once
// Secret words typed on the keyboard.
//
// The service watches character events from the keyboard and feeds each
// typed character, lower-cased, to every word in turn. A word that sees the
// character it expects next moves on; any other character sends it back to
// its start without trying that character again as a first letter (so
// doubling the first letter does not match). When a word is complete it
// starts over and calls its callbacks.
//
// Words live as long as the service. Callbacks are added and removed by
// whoever owns the thing they act on (the running level, the level select
// screen, an achievement collection), by the id Add returns.
//
// Main thread only.

#include "kesto/input/input.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell {

class CheatWord {
public:
    explicit CheatWord(std::string_view text);
    const std::string& Text() const { return text_; }
    std::size_t Position() const { return position_; }
    // Offers one lower-case character; true when it completed the word.
    bool Offer(char32_t c);

    using Callback = std::function<void()>;
    int AddCallback(Callback callback);
    void RemoveCallback(int id);
    std::size_t CallbackCount() const { return callbacks_.size(); }

private:
    friend class CheatWordService;
    std::string text_;
    std::size_t position_ = 0;
    int nextId_ = 1;
    std::vector<std::pair<int, Callback>> callbacks_;
};

class CheatWordService : public kesto::input::Listener {
public:
    // Fills the mana of the running level.
    static constexpr std::string_view kManaWord = "wexlorta";
    // Opens every level on the level select screen.
    static constexpr std::string_view kLevelsWord = "plodgevak";
    // Followed by an achievement's name in lower case, unlocks it.
    static constexpr std::string_view kAchievementPrefix = "zorpu";

    // The process-wide service, made on first use with the two general words.
    static CheatWordService& Instance();

    // The word with that text (added when new, at the end of the list).
    CheatWord& Word(std::string_view text);
    CheatWord* Find(std::string_view text);
    const std::vector<std::unique_ptr<CheatWord>>& Words() const { return words_; }

    // Feeds a character event from the keyboard; other events pass by.
    void OnEvent(kesto::input::InputEvent& event) override;
    // Feeds one typed character (any case).
    void Type(char32_t c);
    void Type(std::string_view text);

private:
    CheatWordService();
    std::vector<std::unique_ptr<CheatWord>> words_;
};

} // namespace tarbell
