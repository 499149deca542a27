/*
 * Tests the word tables that turn scene attribute text into enum values. Each table reads its
 * accepted words, where some values take two spellings, and writes back one preferred word.
 * read_word refuses unknown text, leaves the target as it was, and logs the valid choices.
 */
#include "kesto/lib3d/scene/enums.h"

#include "test_support.h"

#include <gtest/gtest.h>

using namespace kesto::lib3d::node;

TEST(SceneWords, EveryVocabularyReadsItsWordsAndWritesThePreferredOne) {
    Align a{};
    EXPECT_TRUE(align_words().read("BOTTOM", a));
    EXPECT_EQ(a, Align::Bottom);
    EXPECT_EQ(align_words().write(Align::Top), "TOP");

    VAlignment va{};
    for (auto word : {"MIDDLE", "VA_MIDDLE"}) {
        SCOPED_TRACE(word);
        // Resetting to Top before each read shows that the Middle checked next came from this word
        // and not from the previous pass.
        va = VAlignment::Top;
        EXPECT_TRUE(valignment_words().read(word, va));
        EXPECT_EQ(va, VAlignment::Middle);
    }
    EXPECT_EQ(valignment_words().write(VAlignment::BottomBlock), "BOTTOM_BLOCK");

    LayoutRules lr{};
    EXPECT_TRUE(layout_rules_words().read("LR_JAPANESE", lr));
    EXPECT_EQ(lr, LayoutRules::Japanese);

    Direction d{};
    EXPECT_TRUE(direction_words().read("DOWN", d));
    EXPECT_EQ(d, Direction::Down);
}

TEST(SceneWords, WordsOutsideTheTableAreRefusedWithTheValidOnesLogged) {
    tarbell::test::LogCapture log;
    Alignment al = Alignment::Right;
    // Case matters, and words of a neighbouring vocabulary do not leak in.
    EXPECT_FALSE(read_word(alignment_words(), "center", al));
    EXPECT_FALSE(read_word(alignment_words(), "TOP", al));
    Direction d = Direction::Up;
    // An empty word is refused like any other unknown one, so d keeps its Up.
    EXPECT_FALSE(read_word(direction_words(), "", d));
    EXPECT_EQ(d, Direction::Up);
    EXPECT_EQ(al, Alignment::Right);
    auto lines = log.lines();
    // Only the first logged line, the one for "center", is compared; the later refusals may log
    // lines of their own.
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "\"center\" is not a valid Alignment; expected one of \"LEFT\", \"CENTER\", \"RIGHT\"");
}
