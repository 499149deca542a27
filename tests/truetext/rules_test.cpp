// Splitting text into items with the default and the Japanese rules.

#include "truetext_fixture.h"

using namespace truetext_test;

namespace {

// Each step asks Next for the item starting at p and resumes just past it, so the loop advances
// only while every item has a count of at least one.
std::vector<TextItem> Items(const Rules& rules, std::u16string_view text) {
    std::vector<TextItem> items;
    for (std::size_t p = 0; p < text.size();) {
        items.push_back(rules.Next(text, p));
        p = items.back().first + items.back().count;
    }
    return items;
}

// The first flag marks a break and the second a blank; a word has neither.
TextItem Word(std::size_t first, std::size_t count) {
    return {false, false, first, count};
}
TextItem Blank(std::size_t first, std::size_t count) {
    return {false, true, first, count};
}
TextItem Break(std::size_t first, std::size_t count) {
    return {true, false, first, count};
}

} // namespace

TEST(Rules, TwoWordsWithTwoBlanksGiveWordSpaceWord) {
    EXPECT_EQ(Items(Rules::Default(), u"ab  cde"),
              (std::vector{Word(0, 2), Blank(2, 2), Word(4, 3)}));
}

// The space, the tab and U+00AD together form one blank of three units.
TEST(Rules, TabsAndSoftHyphensJoinTheBlankRun) {
    EXPECT_EQ(Items(Rules::Default(), u"a \t\u00ADb"),
              (std::vector{Word(0, 1), Blank(1, 3), Word(4, 1)}));
}

TEST(Rules, CarriageReturnLineFeedIsOneBreak) {
    // CR followed by LF is one break of two units.
    EXPECT_EQ(Items(Rules::Default(), u"a\r\nb"),
              (std::vector{Word(0, 1), Break(1, 2), Word(3, 1)}));
    // Two line feeds make two separate breaks.
    EXPECT_EQ(Items(Rules::Default(), u"a\n\nb"),
              (std::vector{Word(0, 1), Break(1, 1), Break(2, 1), Word(3, 1)}));
    // A lone CR is a break by itself.
    EXPECT_EQ(Items(Rules::Default(), u"a\rb"), (std::vector{Word(0, 1), Break(1, 1), Word(2, 1)}));
}

TEST(Rules, AWordEndsAtABreak) {
    EXPECT_EQ(Items(Rules::Default(), u"word\nnext"),
              (std::vector{Word(0, 4), Break(4, 1), Word(5, 4)}));
}

TEST(Rules, JapaneseTakesOneCharacterAtATime) {
    // Each ideograph is its own word, with nothing between them.
    EXPECT_EQ(Items(Rules::Japanese(), u"\u65E5\u672C\u8A9E"),
              (std::vector{Word(0, 1), Word(1, 1), Word(2, 1)}));
}

TEST(Rules, JapaneseAttachesOnlyOneNoLineStartCharacter) {
    // U+3001 joins the character before it; U+3002 after it stands alone.
    EXPECT_EQ(Items(Rules::Japanese(), u"\u65E5\u3001\u3002"),
              (std::vector{Word(0, 2), Word(2, 1)}));
}

TEST(Rules, JapaneseKeepsBreaksAndBlanks) {
    // Blanks and a CR LF pair behave as under the default rules.
    EXPECT_EQ(Items(Rules::Japanese(), u"\u65E5  \u672C\r\n!"),
              (std::vector{Word(0, 1), Blank(1, 2), Word(3, 1), Break(4, 2), Word(6, 1)}));
}

TEST(Rules, TheNoLineStartSetHasItsTwentyTwoCharacters) {
    const char16_t set[] = {0x0021, 0x0029, 0x002C, 0x002D, 0x003A, 0x003B, 0x003F, 0x204F,
                            0x201D, 0x3001, 0x3002, 0x300D, 0xFF01, 0xFF02, 0xFF07, 0xFF09,
                            0xFF0C, 0xFF0D, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F};
    int members = 0;
    // Counting over every 16-bit code unit shows the set has exactly 22 members, and the loop
    // below checks that each listed value is one of them.
    for (char32_t c = 0; c < 0x10000; ++c)
        members += IsNoLineStart(char16_t(c));
    EXPECT_EQ(members, 22);
    for (char16_t c : set)
        EXPECT_TRUE(IsNoLineStart(c)) << int(c);
}
