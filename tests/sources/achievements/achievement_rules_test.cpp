// The 32 achievement rules, each driven by a short script of level events
// through the collection (so the level filters and the active flag take
// part), with the cases just inside and just outside each threshold.

#include "achievements/achievement_collection.h"
#include "achievements/achievement_rules.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace tarbell;

namespace {

// Value of the first RemovedShapeInfo field for a monster; Shape passes 0 for ordinary shapes.
constexpr int kMonster = 1;

// A removed ordinary shape. The ChainMaster case uses colour -1 for shapes without colour.
RemovedShapeInfo Shape(int colour, bool ice = false) {
    return {0, colour, ice};
}
RemovedShapeInfo MonsterOf(int colour) {
    return {kMonster, colour, false};
}

// One click: monsters collected, lightning strikes, and the shapes removed. By default it removes
// two plain shapes of colour 0, so Tap(0) is a click that collects nothing but still counts as a
// click.
TapStep Tap(int monsters, std::vector<RemovedShapeInfo> removed = {Shape(0), Shape(0)},
            int lightnings = 0) {
    return {monsters, lightnings, std::move(removed)};
}

// A click that removes count identical non-monster shapes. For example, Same(15, 3) removes
// fifteen shapes of colour 3 and collects no monsters.
TapStep Same(int count, int colour, bool ice = false) {
    return Tap(0,
               std::vector<RemovedShapeInfo>(static_cast<std::size_t>(count), Shape(colour, ice)));
}

// A level being played: the view the rules read, and the click history.
struct Play {
    std::unique_ptr<AchievementCollection> rules = AchievementCollection::Bare();
    AchievementLevel level;
    AchievementReport history;

    // A goal of 3 lets Collect of three colours reach it, a water level of 200 makes each level a
    // water level unless a script clears it, and level 5 is the number the Nerd cases repeat.
    Play() {
        level.goal = 3;
        level.waterLevel = 200.0f;
        level.number = 5;
    }
    // Resets only the per-level progress; mode, background, number, hasMana and waterLevel
    // survive. Scripts therefore change those before calling Start.
    void Start() {
        history = {};
        level.collected = 0;
        level.collectedColours.clear();
        level.ended = level.lost = false;
        rules->StartLevel(level);
    }
    // The newest earlier click sits at preceding.front(). An empty current (no shapes removed, no
    // monsters) is not pushed, so the first click after Start adds nothing to history. For
    // example, after Tap(2), Tap(1), Tap(2), current is the last Tap(2) and preceding holds Tap(1)
    // then the first Tap(2).
    void Click(TapStep step) {
        if (!history.current.removed.empty() || history.current.monstersCollected)
            history.preceding.insert(history.preceding.begin(), history.current);
        history.current = std::move(step);
        rules->Removal(level, history);
    }
    // Collects monsters of these colours with one click each.
    void Collect(std::vector<int> colours) {
        for (int colour : colours) {
            level.collected += 1;
            level.collectedColours.push_back(colour);
            Click(Tap(1, {MonsterOf(colour)}));
        }
    }
    // A win lifts collected up to the goal if it was short, as a won level would. ended is set
    // before EndLevel reads the level.
    void End(bool won) {
        level.ended = true;
        level.lost = !won;
        if (won && level.collected < level.goal)
            level.collected = level.goal;
        rules->EndLevel(level);
    }
    void Frame(float dt) { rules->Update(level, dt); }
};

// A case names the rule to check, gives a label for traces and a script run on a fresh Play, and
// says whether the rule must be unlocked afterwards.
struct Case {
    const char* rule;
    const char* what;
    std::function<void(Play&)> script;
    bool unlocks;
};

const Case kCases[] = {
    // 1
    {"MonsterFinger", "five monsters in an unbroken run",
     [](Play& p) {
         // 2 + 1 + 2 monsters over three clicks in a row makes five.
         p.Start();
         p.Click(Tap(2));
         p.Click(Tap(1));
         p.Click(Tap(2));
     },
     true},
    {"MonsterFinger", "a click without monsters breaks the run",
     [](Play& p) {
         p.Start();
         // The click with no monsters restarts the run, so the 1 + 1 after it reaches only two.
         p.Click(Tap(3));
         p.Click(Tap(0));
         p.Click(Tap(1));
         p.Click(Tap(1));
     },
     false},
    {"MonsterFinger", "five in a single click",
     [](Play& p) {
         p.Start();
         // Five monsters in one click is enough, and the empty click after it does not undo the
         // unlock.
         p.Click(Tap(5));
         p.Click(Tap(0));
     },
     true},
    // 2
    {"NarrowEscape", "goal reached at mana 15",
     [](Play& p) {
         p.Start();
         // Mana 15 when the goal is reached unlocks, while 16 in the next case does not.
         p.level.mana = 15;
         p.Collect({0, 1, 2});
     },
     true},
    {"NarrowEscape", "goal reached at mana 16",
     [](Play& p) {
         p.Start();
         p.level.mana = 16;
         p.Collect({0, 1, 2});
     },
     false},
    {"NarrowEscape", "a level without mana",
     [](Play& p) {
         // hasMana is cleared before Start, and with it the rule stays locked even at mana 0.
         p.level.hasMana = false;
         p.Start();
         p.level.mana = 0;
         p.Collect({0, 1, 2});
     },
     false},
    {"NarrowEscape", "low mana after the goal was already reached",
     [](Play& p) {
         p.Start();
         p.Collect({0, 1, 2});
         // Mana falling only after the goal was met does not count.
         p.level.mana = 5;
         p.Click(Tap(0));
     },
     false},
    // 3
    {"FeedTheFish", "the tenth monster swallowed",
     [](Play& p) {
         p.Start();
         for (int i = 0; i < 10; ++i)
             p.rules->FishSwallowed(true);
     },
     true},
    {"FeedTheFish", "nine monsters and other shapes",
     [](Play& p) {
         // The five swallowed shapes that are not monsters add nothing to the nine.
         p.Start();
         for (int i = 0; i < 9; ++i)
             p.rules->FishSwallowed(true);
         for (int i = 0; i < 5; ++i)
             p.rules->FishSwallowed(false);
     },
     false},
    {"FeedTheFish", "the count starts again each level",
     [](Play& p) {
         p.Start();
         for (int i = 0; i < 6; ++i)
             p.rules->FishSwallowed(true);
         // Six monsters in each of two levels stays locked, because the count starts again at
         // Start.
         p.Start();
         for (int i = 0; i < 6; ++i)
             p.rules->FishSwallowed(true);
     },
     false},
    // 4
    {"Rainbow", "five colours of monsters within three clicks of a run",
     [](Play& p) {
         p.Start();
         // Colours 0 to 4 arrive over three clicks in a row.
         p.Click(Tap(2, {MonsterOf(0), MonsterOf(1)}));
         p.Click(Tap(1, {MonsterOf(2)}));
         p.Click(Tap(2, {MonsterOf(3), MonsterOf(4)}));
     },
     true},
    {"Rainbow", "the fifth colour four clicks back",
     [](Play& p) {
         p.Start();
         // Colour 4 is four clicks back when colour 3 arrives, outside the three-click window.
         p.Click(Tap(1, {MonsterOf(4)}));
         p.Click(Tap(2, {MonsterOf(0), MonsterOf(1)}));
         p.Click(Tap(1, {MonsterOf(2)}));
         p.Click(Tap(1, {MonsterOf(3)}));
     },
     false},
    // 5
    {"MassDiving", "ten monsters sink",
     [](Play& p) {
         p.Start();
         for (int i = 0; i < 10; ++i)
             p.rules->MonsterLeftField(true, true, false);
     },
     true},
    {"MassDiving", "nine sink, one leaves dry",
     [](Play& p) {
         p.Start();
         for (int i = 0; i < 9; ++i)
             p.rules->MonsterLeftField(true, true, false);
         // Per the labels, this call is a monster leaving dry, and the nine sinkings before it are
         // not enough.
         p.rules->MonsterLeftField(false, false, false);
     },
     false},
    {"MassDiving", "asleep without water",
     [](Play& p) {
         // With no water, ten sinking monsters do not wake the rule; an Underwater background in
         // the next case does the same.
         p.level.waterLevel = 0;
         p.Start();
         for (int i = 0; i < 10; ++i)
             p.rules->MonsterLeftField(true, false, false);
     },
     false},
    {"MassDiving", "asleep under water",
     [](Play& p) {
         p.level.background = LevelBackground::Underwater;
         p.Start();
         for (int i = 0; i < 10; ++i)
             p.rules->MonsterLeftField(true, false, false);
     },
     false},
    // 6
    {"Overboard", "a monster sinks with no link",
     [](Play& p) {
         p.Start();
         // Per the labels, the second flag separates a linked monster from one with no link; only
         // the unlinked sinking unlocks.
         p.rules->MonsterLeftField(true, false, false);
     },
     true},
    {"Overboard", "a linked monster sinks",
     [](Play& p) {
         p.Start();
         p.rules->MonsterLeftField(true, true, false);
     },
     false},
    // 7
    {"ShortNight", "night level won in 59 s",
     [](Play& p) {
         p.level.background = LevelBackground::Night;
         p.Start();
         // 59.9 s on a Night level unlocks; exactly 60 s and a Day level do not.
         p.level.elapsed = 59.9f;
         p.End(true);
     },
     true},
    {"ShortNight", "night level won in 60 s",
     [](Play& p) {
         p.level.background = LevelBackground::Night;
         p.Start();
         p.level.elapsed = 60;
         p.End(true);
     },
     false},
    {"ShortNight", "day level won quickly",
     [](Play& p) {
         p.Start();
         p.level.elapsed = 10;
         p.End(true);
     },
     false},
    // 8
    {"QuickDiver", "underwater level won in 30 s",
     [](Play& p) {
         p.level.background = LevelBackground::Underwater;
         p.Start();
         // 30 s underwater unlocks only on a win, so the bound includes 30 s.
         p.level.elapsed = 30;
         p.End(true);
     },
     true},
    {"QuickDiver", "underwater level lost in 30 s",
     [](Play& p) {
         p.level.background = LevelBackground::Underwater;
         p.Start();
         p.level.elapsed = 30;
         p.End(false);
     },
     false},
    // 9
    {"HomelessMonsters", "ten monsters left on the field",
     [](Play& p) {
         p.Start();
         // Ten monsters left on the field unlock even on a loss, and nine do not even on a win.
         p.level.monstersOnField = 10;
         p.End(false);
     },
     true},
    {"HomelessMonsters", "nine monsters left",
     [](Play& p) {
         p.Start();
         p.level.monstersOnField = 9;
         p.End(true);
     },
     false},
    // 10
    {"GlobalWarming", "a hundred ice cubes in one level",
     [](Play& p) {
         p.Start();
         // 10 clicks of 10 ice shapes make 100, while 9 clicks of 11 make 99.
         for (int i = 0; i < 10; ++i)
             p.Click(Same(10, 1, true));
     },
     true},
    {"GlobalWarming", "ninety-nine",
     [](Play& p) {
         p.Start();
         for (int i = 0; i < 9; ++i)
             p.Click(Same(11, 1, true));
     },
     false},
    {"GlobalWarming", "won levels add up",
     [](Play& p) {
         p.Start();
         // Ice from a won level is carried over: 60 + 40 unlocks inside the second level before it
         // ends. After a lost level only the 40 count.
         p.Click(Same(60, 2, true));
         p.End(true);
         p.Start();
         p.Click(Same(40, 2, true));
     },
     true},
    {"GlobalWarming", "a lost level's ice does not count",
     [](Play& p) {
         p.Start();
         p.Click(Same(60, 2, true));
         p.End(false);
         p.Start();
         p.Click(Same(40, 2, true));
     },
     false},
    // 11
    {"LetemFly", "a hundred and fifty over won levels",
     [](Play& p) {
         p.Start();
         // 100 in a won level plus 50 in the next makes 150; with the third flag false, 200 count
         // for nothing.
         for (int i = 0; i < 100; ++i)
             p.rules->MonsterLeftField(false, false, true);
         p.End(true);
         p.Start();
         for (int i = 0; i < 50; ++i)
             p.rules->MonsterLeftField(false, false, true);
     },
     true},
    {"LetemFly", "monsters leaving sideways do not count",
     [](Play& p) {
         p.Start();
         for (int i = 0; i < 200; ++i)
             p.rules->MonsterLeftField(false, false, false);
     },
     false},
    // 12
    {"Moneybags", "score 50000",
     [](Play& p) {
         p.Start();
         // The score is checked on a click, so 50000 unlocks and 49999 does not.
         p.level.score = 50000;
         p.Click(Tap(0));
     },
     true},
    {"Moneybags", "score 49999",
     [](Play& p) {
         p.Start();
         p.level.score = 49999;
         p.Click(Tap(0));
     },
     false},
    // 13
    {"ChainMaster", "fifteen of one colour in one click",
     [](Play& p) {
         p.Start();
         // Fifteen of one colour unlocks; fourteen plus two colourless shapes does not, so only
         // same-coloured shapes count.
         p.Click(Same(15, 3));
     },
     true},
    {"ChainMaster", "fourteen, plus shapes without colour",
     [](Play& p) {
         p.Start();
         TapStep t = Same(14, 3);
         t.removed.push_back(Shape(-1));
         t.removed.push_back(Shape(-1));
         p.Click(t);
     },
     false},
    // 14
    {"ChainLightnings", "three strikes in one click",
     [](Play& p) {
         p.Start();
         // Three lightning strikes in one click unlock, two do not.
         p.Click(Tap(0, {Shape(0), Shape(0)}, 3));
     },
     true},
    {"ChainLightnings", "two strikes",
     [](Play& p) {
         p.Start();
         p.Click(Tap(0, {Shape(0), Shape(0)}, 2));
     },
     false},
    // 15
    {"5050", "2 2 2 4 4",
     [](Play& p) {
         // The goal is raised to 5 to fit five collections. The passing order has two colours,
         // each in one unbroken block. The same two colours interleaved, or a single colour, fail.
         p.level.goal = 5;
         p.Start();
         p.Collect({2, 2, 2, 4, 4});
         p.End(true);
     },
     true},
    {"5050", "2 4 2",
     [](Play& p) {
         p.Start();
         p.Collect({2, 4, 2});
         p.End(true);
     },
     false},
    {"5050", "one colour only",
     [](Play& p) {
         p.Start();
         p.Collect({2, 2, 2});
         p.End(true);
     },
     false},
    // 16
    {"BlackJack", "level 21 at 21000",
     [](Play& p) {
         // Score 21000 unlocks on level 21 but not on level 20.
         p.level.number = 21;
         p.Start();
         p.level.score = 21000;
         p.Click(Tap(0));
     },
     true},
    {"BlackJack", "level 20 at 21000",
     [](Play& p) {
         p.level.number = 20;
         p.Start();
         p.level.score = 21000;
         p.Click(Tap(0));
     },
     false},
    // 17
    {"EpicFail", "15000 points and no monster",
     [](Play& p) {
         p.Start();
         // 15000 points on a loss with nothing collected unlocks. One collected monster, or a
         // level without the monsters bar, stays locked even at 20000.
         p.level.score = 15000;
         p.End(false);
     },
     true},
    {"EpicFail", "one monster collected",
     [](Play& p) {
         p.Start();
         p.Collect({1});
         p.level.score = 20000;
         p.End(false);
     },
     false},
    {"EpicFail", "no monsters bar",
     [](Play& p) {
         p.level.hasMonstersBar = false;
         p.Start();
         p.level.score = 20000;
         p.End(false);
     },
     false},
    // 18
    {"Aesthete", "three of a colour in a row",
     [](Play& p) {
         // Goal 9 keeps the goal out of reach, so the level stays in play. Three 3s in a row
         // unlock, and 3, 3, 1, 3 does not.
         p.level.goal = 9;
         p.Start();
         p.Collect({1, 3, 3, 3});
     },
     true},
    {"Aesthete", "three of a colour, not in a row",
     [](Play& p) {
         p.level.goal = 9;
         p.Start();
         p.Collect({3, 3, 1, 3});
     },
     false},
    // 19
    {"Kaleidoscope", "all five colours",
     [](Play& p) {
         p.level.goal = 9;
         p.Start();
         // All five colours unlock; four colours with a repeat do not.
         p.Collect({0, 1, 2, 3, 4});
     },
     true},
    {"Kaleidoscope", "four colours",
     [](Play& p) {
         p.level.goal = 9;
         p.Start();
         p.Collect({0, 1, 2, 3, 3});
     },
     false},
    // 20
    {"MonsterMafia", "three monsters in the group",
     [](Play& p) {
         p.Start();
         // A removed group of three monsters unlocks, two do not.
         p.rules->GroupRemoved(3);
     },
     true},
    {"MonsterMafia", "two monsters",
     [](Play& p) {
         p.Start();
         p.rules->GroupRemoved(2);
     },
     false},
    // 21
    {"ColorManiac", "five of one colour",
     [](Play& p) {
         p.level.goal = 9;
         p.Start();
         // Five of colour 4 unlock even with other colours between them, and four do not.
         p.Collect({4, 1, 4, 4, 2, 4, 4});
     },
     true},
    {"ColorManiac", "four of one colour",
     [](Play& p) {
         p.level.goal = 9;
         p.Start();
         p.Collect({4, 1, 4, 4, 2, 4});
     },
     false},
    // 22
    {"Zebra", "1 3 1 3",
     [](Play& p) {
         // At a win, colours alternating through the whole level (1 3 1 3) unlock. A repeat in a
         // row, a single entry, or a single colour do not.
         p.level.goal = 4;
         p.Start();
         p.Collect({1, 3, 1, 3});
         p.End(true);
     },
     true},
    {"Zebra", "1 3 3 1",
     [](Play& p) {
         p.level.goal = 4;
         p.Start();
         p.Collect({1, 3, 3, 1});
         p.End(true);
     },
     false},
    {"Zebra", "one entry",
     [](Play& p) {
         p.level.goal = 1;
         p.Start();
         p.Collect({1});
         p.End(true);
     },
     false},
    {"Zebra", "one colour",
     [](Play& p) {
         p.level.goal = 2;
         p.Start();
         p.Collect({1, 1});
         p.End(true);
     },
     false},
    // 23
    {"Caviar", "a group of six",
     [](Play& p) {
         p.Start();
         // A selected group of six unlocks, five does not.
         p.rules->GroupSelected(6);
     },
     true},
    {"Caviar", "a group of five",
     [](Play& p) {
         p.Start();
         p.rules->GroupSelected(5);
     },
     false},
    // 24
    {"WhoWantstoBeaBillionaire", "past a million with the Zen bests",
     [](Play& p) {
         p.Start();
         // The numbers fit zenBestSum − bestScore + score: 990000 − 5000 + 15001 = 1000001
         // unlocks. With 14999 the sum is 999999, the million less one.
         p.level.zenBestSum = 990000;
         p.level.bestScore = 5000;
         p.level.score = 15001;
         p.Click(Tap(0));
     },
     true},
    {"WhoWantstoBeaBillionaire", "exactly a million less one",
     [](Play& p) {
         p.Start();
         p.level.zenBestSum = 990000;
         p.level.bestScore = 5000;
         p.level.score = 14999;
         p.Click(Tap(0));
     },
     false},
    // 25
    {"IceBaby", "20000 without ice",
     [](Play& p) {
         p.Start();
         // 20000 is reached after clicks with no ice and unlocks. Ice removed earlier in the level
         // blocks the rule even at 25000.
         p.Click(Same(3, 1));
         p.level.score = 20000;
         p.Click(Same(3, 2));
     },
     true},
    {"IceBaby", "ice melted earlier in the level",
     [](Play& p) {
         p.Start();
         p.Click(Same(3, 1, true));
         p.Click(Same(3, 2));
         p.level.score = 25000;
         p.Click(Same(3, 2));
     },
     false},
    // 26
    {"Titanic", "ice in the click",
     [](Play& p) {
         p.Start();
         // Two ice shapes in one click unlock, and nine plain shapes do not.
         p.Click(Same(2, 0, true));
     },
     true},
    {"Titanic", "no ice",
     [](Play& p) {
         p.Start();
         p.Click(Same(9, 0));
     },
     false},
    // 27
    {"RustyAnchor", "a rock sinks",
     [](Play& p) {
         p.Start();
         // Only a rock that sinks unlocks; one leaving dry does not.
         p.rules->RockLeftField(true);
     },
     true},
    {"RustyAnchor", "a rock leaves dry",
     [](Play& p) {
         p.Start();
         p.rules->RockLeftField(false);
     },
     false},
    // 28
    {"ScrapMetal", "three rocks sink between clicks",
     [](Play& p) {
         p.Start();
         // Three sinking rocks with no click between unlock; a click after two starts the count
         // again.
         for (int i = 0; i < 3; ++i)
             p.rules->RockLeftField(true);
     },
     true},
    {"ScrapMetal", "a click in between",
     [](Play& p) {
         p.Start();
         p.rules->RockLeftField(true);
         p.rules->RockLeftField(true);
         p.Click(Tap(0));
         p.rules->RockLeftField(true);
     },
     false},
    // 29
    {"Charmed", "twenty seconds without a click",
     [](Play& p) {
         p.Start();
         // 201 steps of 0.1 s get past 20 s with one step to spare against float rounding in the
         // sum.
         for (int i = 0; i < 201; ++i)
             p.Frame(0.1f);
     },
     true},
    {"Charmed", "a click at 19.9 s",
     [](Play& p) {
         p.Start();
         for (int i = 0; i < 199; ++i)
             p.Frame(0.1f);
         // A click at 19.9 s restarts the wait, and the 15 s after it fall short of 20.
         p.Click(Tap(0));
         for (int i = 0; i < 150; ++i)
             p.Frame(0.1f);
     },
     false},
    // 30
    {"HungryFish", "a monster collected from near a fish",
     [](Play& p) {
         p.Start();
         p.rules->LevelFrameStarted();
         // The monster comes near a fish and is collected within the same frame.
         p.rules->MonsterNearFish(7, 100, 1.0f);
         p.rules->MonsterCollected(7);
     },
     true},
    {"HungryFish", "too close, too far, or another monster",
     [](Play& p) {
         p.Start();
         p.rules->LevelFrameStarted();
         // Per the label, 79 is too close and 120 too far, while 100 passes. Monster 3 is near but
         // monster 4 is the one collected.
         p.rules->MonsterNearFish(1, 79, 1.0f);
         p.rules->MonsterNearFish(2, 120, 1.0f);
         p.rules->MonsterNearFish(3, 100, 1.0f);
         p.rules->MonsterCollected(1);
         p.rules->MonsterCollected(2);
         p.rules->MonsterCollected(4);
     },
     false},
    {"HungryFish", "forgotten at the next frame",
     [](Play& p) {
         p.Start();
         p.rules->MonsterNearFish(7, 100, 1.0f);
         // A frame boundary between the near-fish report and the collection forgets the report.
         p.rules->LevelFrameStarted();
         p.rules->MonsterCollected(7);
     },
     false},
    // 31
    {"Nerd", "win 5, win 5",
     [](Play& p) {
         // The same level number won twice in a row unlocks, and a loss between the wins does not
         // break it. A different number between the wins, or the same number in another series,
         // does.
         p.Start();
         p.End(true);
         p.Start();
         p.End(true);
     },
     true},
    {"Nerd", "win 5, lose 5, win 5",
     [](Play& p) {
         p.Start();
         p.End(true);
         p.Start();
         p.End(false);
         p.Start();
         p.End(true);
     },
     true},
    {"Nerd", "win 5, win 6, win 5",
     [](Play& p) {
         p.Start();
         p.End(true);
         p.level.number = 6;
         p.Start();
         p.End(true);
         p.level.number = 5;
         p.Start();
         p.End(true);
     },
     false},
    {"Nerd", "same number, other series",
     [](Play& p) {
         p.Start();
         p.End(true);
         p.level.mode = GameMode::Zen;
         p.Start();
         p.End(true);
     },
     false},
    // 32
    {"ComeThroughUnscathed", "Zen water level at 20000",
     [](Play& p) {
         // A Zen level with the default water level reaching 20000 unlocks. A monster sinking
         // earlier, or Standard mode, keeps it locked.
         p.level.mode = GameMode::Zen;
         p.Start();
         p.level.score = 20000;
         p.Click(Tap(0));
     },
     true},
    {"ComeThroughUnscathed", "a monster sank first",
     [](Play& p) {
         p.level.mode = GameMode::Zen;
         p.Start();
         p.rules->MonsterLeftField(true, true, false);
         p.level.score = 20000;
         p.Click(Tap(0));
     },
     false},
    {"ComeThroughUnscathed", "a Standard level",
     [](Play& p) {
         p.Start();
         p.level.score = 20000;
         p.Click(Tap(0));
     },
     false},
};

// Each case gets a fresh Play, so no state carries between cases, and every unlock must play at
// least one sound. The covered set proves all 32 rules have a case.
TEST(AchievementRules, EachRuleUnlocksExactlyAtItsThreshold) {
    std::set<std::string> covered;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.rule) + ": " + c.what);
        Play play;
        int sounds = 0;
        // The static hook is set again each time to capture this case's counter, and cleared after
        // the loop.
        AchievementCollection::SetSoundHook([&] { ++sounds; });
        c.script(play);
        const AchievementBase* rule = play.rules->Find(c.rule);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->unlocked, c.unlocks);
        if (c.unlocks)
            EXPECT_GE(sounds, 1);
        covered.insert(c.rule);
    }
    AchievementCollection::SetSoundHook(nullptr);
    EXPECT_EQ(covered.size(), 32u);
}

// The observer fires once for Caviar. Further qualifying groups, even in a new level, call it no
// more.
TEST(AchievementRules, AnUnlockedRuleHearsNothingMore) {
    Play play;
    std::vector<std::string> unlocked;
    AchievementCollection::SetSoundHook(nullptr);
    play.rules->SetUnlockObserver(
        [&](const AchievementBase& rule) { unlocked.push_back(rule.name); });
    play.Start();
    play.rules->GroupSelected(9);
    play.rules->GroupSelected(9);
    play.Start();
    play.rules->GroupSelected(9);
    EXPECT_EQ(unlocked, std::vector<std::string>{"Caviar"});
}

} // namespace
