// The word table: every spelling reads, the first one writes, and the list
// of words names every accepted spelling for error texts.

#include "kesto/enum_table.h"

#include <gtest/gtest.h>

namespace {

enum class Fruit { Apple, Pear, Plum };

constexpr kesto::EnumWord<Fruit> kFruitWords[]{
    {"Apple", Fruit::Apple},
    {"Pear", Fruit::Pear},
    {"PEAR", Fruit::Pear}, // an old spelling, read but never written
};
constexpr kesto::EnumTable<Fruit> kFruits{"fruit", kFruitWords};

static_assert(kFruits.find("Apple") == Fruit::Apple);
static_assert(kFruits.write(Fruit::Pear) == "Pear");

TEST(EnumTable, ReadsEverySpellingAndWritesTheFirst) {
    struct Case {
        const char* text;
        std::optional<Fruit> value;
    };
    for (Case c :
         {Case{"Apple", Fruit::Apple}, Case{"Pear", Fruit::Pear}, Case{"PEAR", Fruit::Pear},
          Case{"apple", std::nullopt}, Case{"", std::nullopt}, Case{"Apple ", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kFruits.find(c.text), c.value);
        Fruit out = Fruit::Plum;
        EXPECT_EQ(kFruits.read(c.text, out), c.value.has_value());
        EXPECT_EQ(out, c.value.value_or(Fruit::Plum)); // untouched on a miss
    }
    EXPECT_EQ(kFruits.write(Fruit::Apple), "Apple");
    EXPECT_EQ(kFruits.write(Fruit::Plum), ""); // not in the table
}

TEST(EnumTable, TheErrorTextListsEveryWord) {
    EXPECT_EQ(kFruits.list(), "\"Apple\", \"Pear\", \"PEAR\"");
    EXPECT_EQ(kesto::bad_word_text(kFruits, "Fig"),
              "\"Fig\" is not a valid fruit; expected one of \"Apple\", \"Pear\", \"PEAR\"\n");
}

} // namespace
