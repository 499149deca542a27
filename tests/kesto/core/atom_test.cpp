/*
 * Tests Atom interning. An empty text is atom 0, equal texts give one atom, and each new text
 * takes the next id. Interning the same names from four threads at once gives identical atoms in
 * every thread.
 */
#include "kesto/atom.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using kesto::Atom;

TEST(Atom, EmptyNameIsAtomZeroAndEqualTextsAreOneAtom) {
    EXPECT_EQ(Atom().id(), 0u);
    EXPECT_EQ(Atom(""), Atom());
    Atom a("atom-test-first"), b("atom-test-first"), c("atom-test-second");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // This holds only if nothing interns another new name between a and c.
    EXPECT_EQ(c.id(), a.id() + 1) << "new names take the next number in order of first use";
    EXPECT_EQ(a.str(), "atom-test-first");
}

// Each thread interns the same 500 names in the same order, so comparing every thread with thread
// 0 shows a race never yields two atoms for one text.
TEST(Atom, InterningFromManyThreadsGivesOneAtomPerText) {
    std::vector<std::thread> threads;
    std::vector<std::vector<Atom>> seen(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < 500; ++i)
                seen[t].push_back(Atom("atom-thread-" + std::to_string(i)));
        });
    for (auto& th : threads)
        th.join();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(seen[t], seen[0]);
}
