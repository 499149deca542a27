/*
 * Checks that Balance::FromText fills its integer tuning fields from Property entries under a
 * Balance root, and keeps fixed defaults when the text is empty, malformed or shaped differently.
 * It also checks that Balance::Read picks up data/balance.xml from the program folder. For
 * GameplayRandom it pins a known draw sequence, checks the uniform and modulo ranges, and checks
 * that the state wraps at 32 bits.
 */
#include "gameplay/balance.h"
#include "gameplay/gameplay_random.h"

#include "kesto/resource/resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tarbell;

namespace {

// Wraps raw Property markup in the Balance root element that FromText expects.
std::string BalanceXml(std::string_view properties) {
    return "<Balance>" + std::string(properties) + "</Balance>";
}

// Asserts the six values that FromText falls back to; a test that changes one field restores it
// before calling this, so the rest are still checked.
void ExpectDefaults(const Balance& b) {
    EXPECT_EQ(b.manaPerMonsterTap, 2);
    EXPECT_EQ(b.manaPerMonsterTapInRedZone, 1);
    EXPECT_EQ(b.manaPerFishTap, 5);
    EXPECT_EQ(b.moneybagsScore, 50000);
    EXPECT_EQ(b.epicfailScore, 15000);
    EXPECT_EQ(b.zenPrice, 500000);
}

} // namespace

TEST(Balance, DefaultsWhenTheFileSaysNothingUsable) {
    // Each text is unusable in a different way: an empty Balance, a Tuning root, an unclosed
    // element, an extra attribute, a Setting element instead of Property, and an empty string.
    for (const std::string& xml :
         {BalanceXml(""), std::string("<Tuning><Property Name=\"ZenPrice\" Value=\"1\"/></Tuning>"),
          std::string("<Balance><Property Name=\"ZenPrice\" Value=\"1\">"),
          BalanceXml("<Property Name=\"ZenPrice\" Value=\"1\" Extra=\"2\"/>"),
          BalanceXml("<Setting Name=\"ZenPrice\" Value=\"1\"/>"), std::string()}) {
        SCOPED_TRACE(xml);
        ExpectDefaults(Balance::FromText(xml));
    }
}

TEST(Balance, ValuesAreTruncatedAndOnlyKnownKeysCount) {
    // Fractional values are truncated toward zero, so 7.9 gives 7 and -3.5 gives -3; keys match
    // case-sensitively, so zenprice and Other change nothing.
    Balance b = Balance::FromText(BalanceXml(
        "<Property Name=\"ManaPerMonsterTap\" Value=\"7.9\"/>"
        "<Property Name=\"ManaPerFishTap\" Value=\"-3.5\"/>"
        "<Property Name=\"EpicfailScore\" Value=\"lots\"/>"
        "<Property Name=\"MoneybagsScore\" Value=\"1e12\"/>"
        "<Property Name=\"ZenPrice\" Value=\"100\"/><Property Name=\"ZenPrice\" Value=\"200\"/>"
        "<Property Name=\"zenprice\" Value=\"300\"/><Property Name=\"Other\" Value=\"4\"/>"));
    EXPECT_EQ(b.manaPerMonsterTap, 7);
    EXPECT_EQ(b.manaPerFishTap, -3);
    EXPECT_EQ(b.epicfailScore, 15000);  // not a number
    EXPECT_EQ(b.moneybagsScore, 50000); // no int holds it
    EXPECT_EQ(b.zenPrice, 200);         // the later entry
    EXPECT_EQ(b.manaPerMonsterTapInRedZone, 1);

    // A file that names one key changes only that field, so after zenPrice is restored the struct
    // matches the defaults again.
    Balance only = Balance::FromText(BalanceXml("<Property Name=\"ZenPrice\" Value=\"42\"/>"));
    EXPECT_EQ(only.zenPrice, 42);
    only.zenPrice = 500000;
    ExpectDefaults(only);
}

TEST(Balance, ReadsTheProgramFolder) {
    tarbell::test::TempDir app;
    tarbell::test::TempDir home;
    tarbell::test::PathScope scope(app.path(), home.path());
    // The manager resolves "%app_path%" when it is built.
    kesto::resource::install_manager_factory(kesto::resource::default_manager);
    // The app folder is still empty here, so Read finds no balance file and returns the defaults.
    ExpectDefaults(Balance::Read());
    app.write("data/balance.xml", BalanceXml("<Property Name=\"ManaPerFishTap\" Value=\"9\"/>"));
    EXPECT_EQ(Balance::Read().manaPerFishTap, 9);
}

TEST(GameplayRandom, KnownSequenceAndRanges) {
    // Seed 1 must yield exactly this sequence, so any change to the generator's arithmetic shows
    // up here.
    GameplayRandom random(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(random.Draw(), value);

    // Both generators share a seed; a checks that uniforms lie in [0, 1] and b that modulo 7 draws
    // lie in [0, 7).
    GameplayRandom a(12345), b(12345);
    for (int i = 0; i < 1000; ++i) {
        float u = a.DrawUniform();
        EXPECT_GE(u, 0.0f);
        EXPECT_LE(u, 1.0f);
        int m = b.DrawModulo(7);
        EXPECT_GE(m, 0);
        EXPECT_LT(m, 7);
    }
    // State wraps modulo 2^32 and is reproducible from the seed.
    GameplayRandom high(0xffffffffu);
    // One draw from the largest seed overflows the multiply-add, and the expected value is
    // computed in unsigned arithmetic so that it wraps the same way.
    high.Draw();
    EXPECT_EQ(high.State(), 0xffffffffu * 214013u + 2531011u);
}
