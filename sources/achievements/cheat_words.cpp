/*
 * Matches secret words against typed characters. The service owns the words, lower-cases each
 * character that arrives from keyboard events or from Type, and offers it to every word. Each word
 * tracks how far it has matched and runs a copy of its callbacks when it completes. Texts are
 * lower-cased when a word is built, so Offer and Find compare lower case only.
 */
#include "achievements/cheat_words.h"

#include <algorithm>

namespace tarbell {

namespace {
// Only ASCII A to Z are folded; any other code point, accented letters included, passes through
// unchanged.
char32_t Lower(char32_t c) {
    return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
}
} // namespace

// Each byte is folded on its own, so the non-ASCII bytes of UTF-8 text stay as they are.
CheatWord::CheatWord(std::string_view text) {
    text_.reserve(text.size());
    for (char c : text)
        text_.push_back(static_cast<char>(Lower(static_cast<unsigned char>(c))));
}

bool CheatWord::Offer(char32_t c) {
    if (text_.empty())
        return false;
    if (c != static_cast<unsigned char>(text_[position_])) {
        position_ = 0;
        return false;
    }
    // The position is cleared before the callbacks run, so the word is ready to match again even
    // if a callback feeds characters.
    if (++position_ < text_.size())
        return false;
    position_ = 0;
    // A callback may remove callbacks (a level ending): call a copy.
    const auto callbacks = callbacks_;
    for (const auto& [id, callback] : callbacks)
        callback();
    return true;
}

// Ids start at 1 and only grow, so this word never hands out a removed id again.
int CheatWord::AddCallback(Callback callback) {
    callbacks_.emplace_back(nextId_, std::move(callback));
    return nextId_++;
}

void CheatWord::RemoveCallback(int id) {
    std::erase_if(callbacks_, [id](const auto& entry) { return entry.first == id; });
}

CheatWordService& CheatWordService::Instance() {
    // Never destroyed: collections may outlive static destruction order.
    static CheatWordService* service = new CheatWordService();
    return *service;
}

CheatWordService::CheatWordService() {
    Word(kManaWord);
    Word(kLevelsWord);
}

// The probe folds the text the same way stored texts were folded, so "ABC" finds a word made from
// "abc".
CheatWord* CheatWordService::Find(std::string_view text) {
    const CheatWord probe(text);
    for (const auto& word : words_)
        if (word->Text() == probe.Text())
            return word.get();
    return nullptr;
}

// Adding an existing text returns the same word, so callbacks from different owners collect on one
// object.
CheatWord& CheatWordService::Word(std::string_view text) {
    if (CheatWord* word = Find(text))
        return *word;
    words_.push_back(std::make_unique<CheatWord>(text));
    return *words_.back();
}

void CheatWordService::OnEvent(kesto::input::InputEvent& event) {
    if (event.device != "Keyboard" || event.kind != kesto::input::kCharacter || event.text.empty())
        return;
    // Only the first element of the event's text is offered.
    Type(static_cast<char32_t>(event.text[0]));
}

void CheatWordService::Type(char32_t c) {
    c = Lower(c);
    // Every word sees every character, so several words can advance or complete on the same
    // keystroke.
    for (const auto& word : words_)
        word->Offer(c);
}

void CheatWordService::Type(std::string_view text) {
    for (char c : text)
        Type(static_cast<char32_t>(static_cast<unsigned char>(c)));
}

} // namespace tarbell
