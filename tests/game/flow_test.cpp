/*
 * Tests the flow manager read from flow documents: the start entry, exits found by exact name,
 * triggers that queue entries, selectors that choose an exit, and the refusal of broken documents.
 * Each test parses a document through Parse, then drives Start, TakeExit, Advance and Enter and
 * checks the names of the entries returned. The manager keeps a current entry that a successful
 * TakeExit moves; the failing calls are expected to leave it unchanged.
 */
#include "framework_fixture.h"
#include "game/flow/flow.h"

#include <gtest/gtest.h>

using game::flow::EntryDefinition;
using game::flow::FlowDefinition;
using game::flow::Manager;

namespace {

// A failed parse is only a non-fatal expectation, so the test goes on with whatever TakeManager
// returns.
std::unique_ptr<Manager> Parse(const std::string& doc) {
    FlowDefinition flow;
    EXPECT_TRUE(flow.ParseMemory(doc, "test.flow"));
    return flow.TakeManager();
}

// Maps null to "none", so a failed step shows as a readable name in EXPECT_EQ.
std::string Name(const EntryDefinition* entry) {
    return entry ? entry->GetName() : "none";
}

// Holds two entries named "Menu", and two exits named "Game" within the first one. The test
// expects three entries and five exits, so the second entry is dropped while both "Game" exits
// stay in the list.
const char* kFlow = R"(<Flow Start="Splash">
  <Entry Name="Splash">
    <Screen><Resource Path="data/screens/splash.screen"/></Screen>
    <Exit Name="Exit" Entry="Menu"/>
  </Entry>
  <Entry Name="Menu">
    <Screen><Resource Path="data/screens/menu.screen"/></Screen>
    <Exit Name="Game" Entry="Game"/>
    <Exit Name="Fresh" Entry="$Game"/>
    <Exit Name="Next" Entry="#Advance"/>
    <Exit Name="Broken" Entry="Nowhere"/>
    <Exit Name="Game" Entry="Splash"/>
  </Entry>
  <Entry Name="Game">
    <Exit Name="Menu" Entry="Menu"/>
  </Entry>
  <Entry Name="Menu"><Exit Name="Game" Entry="Splash"/></Entry>
</Flow>)";

TEST(Flow, StartAndExits) {
    auto flow = Parse(kFlow);
    EXPECT_EQ(flow->EntryCount(), 3u); // the second "Menu" was dropped
    EntryDefinition* splash = flow->Start();
    ASSERT_EQ(Name(splash), "Splash");
    EXPECT_NE(splash->GetScreenReference(), nullptr);
    EXPECT_EQ(flow->GetCurrentName(), "Splash");

    // The returned target also becomes the current entry, as the check on GetCurrentName after the
    // failures shows.
    EntryDefinition* menu = flow->TakeExit(splash, "Exit");
    EXPECT_EQ(Name(menu), "Menu");
    // The first "Menu" entry and its first "Game" exit are the ones used.
    EXPECT_EQ(menu->GetExits().size(), 5u);
    EntryDefinition* game = flow->TakeExit(menu, "Game");
    EXPECT_EQ(Name(game), "Game");
    // "Game" has no Screen element, so it has no screen reference.
    EXPECT_EQ(game->GetScreenReference(), nullptr);

    struct Case {
        const char* exit;
        const char* why;
    };
    // Each case must return null and leave the queue empty; "game" fails only because its case
    // differs from "Game".
    for (const Case& c : {Case{"game", "names are exact"}, Case{"Broken", "no such entry"},
                          Case{"Nothing", "no such exit"}, Case{"Next", "#Advance, empty queue"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(flow->TakeExit(menu, c.exit), nullptr);
        EXPECT_EQ(flow->QueueSize(), 0u);
    }
    // A null entry to leave from also gives null.
    EXPECT_EQ(flow->TakeExit(nullptr, "Game"), nullptr);
    EXPECT_EQ(flow->GetCurrentName(), "Game"); // unchanged by the failures
}

// Start gives null both when Start names no entry and when the flow has no Start at all.
TEST(Flow, MissingStartShowsNothing) {
    auto flow = Parse(R"(<Flow Start="Nowhere"><Entry Name="A"/></Flow>)");
    EXPECT_EQ(flow->Start(), nullptr);
    auto none = Parse(R"(<Flow/>)");
    EXPECT_EQ(none->Start(), nullptr);
}

// Triggers queue entries; "#Advance" shows them one after another, an
// ordinary exit shows them before its own target, "$" drops them.
class CountingTrigger : public game::flow::Trigger {
public:
    // Records the name of each entry it hears of, and fires "Bonus" through its TriggerEntry when
    // that entry is "Game".
    CountingTrigger(game::flow::TriggerEntry& entry, std::vector<std::string>& seen)
        : entry_(entry), seen_(seen) {}
    void OnEntryEntered(EntryDefinition& entry) override {
        seen_.push_back(entry.GetName());
        if (entry.GetName() == "Game")
            entry_.Fire("Bonus");
    }

private:
    game::flow::TriggerEntry& entry_;
    std::vector<std::string>& seen_;
};

TEST(Flow, TriggersQueueEntries) {
    const char* doc = R"(<Flow Start="Menu">
      <Entry Name="Menu"><Exit Name="Game" Entry="Game"/><Exit Name="Fresh" Entry="$Game"/>
                         <Exit Name="Next" Entry="#Advance"/></Entry>
      <Entry Name="Game"><Exit Name="Menu" Entry="Menu"/></Entry>
      <Entry Name="Award"><Exit Name="Next" Entry="#Advance"/></Entry>
      <Entry Name="Hint"><Exit Name="Next" Entry="#Advance"/></Entry>
      <Trigger Name="Counter"><Exit Name="Bonus" Entry="Award"/><Exit Name="Bonus" Entry="Hint"/></Trigger>
      <Trigger Name="Unregistered"><Exit Name="Bonus" Entry="Hint"/></Trigger>
    </Flow>)";
    std::vector<std::string> seen;
    auto flow = Parse(doc);
    game::flow::TriggerRegistry triggers;
    // The registry maps a trigger name to a factory, which gets the TriggerEntry the trigger fires
    // through. "Unregistered" has no factory, so it gets no trigger, as the last check expects.
    triggers["Counter"] = [&](game::flow::TriggerEntry& entry, game::Root*) {
        return std::make_unique<CountingTrigger>(entry, seen);
    };
    flow->SetTriggerRegistry(triggers);

    EntryDefinition* menu = flow->Start();
    EXPECT_EQ(Name(menu), "Menu");

    // Entering "Game" fires "Bonus" (its first exit of the name): "Award"
    // is queued before "Game" and so shown first.
    EXPECT_EQ(Name(flow->TakeExit(menu, "Game")), "Award");
    // "Game" waits in the queue while "Award" is shown.
    EXPECT_EQ(flow->QueueSize(), 1u);
    EXPECT_EQ(Name(flow->Advance()), "Game");

    // "#Advance" shows what waits.
    flow->Enter(*flow->FindEntry("Hint"));
    EXPECT_EQ(Name(flow->TakeExit(menu, "Next")), "Hint");
    EXPECT_EQ(flow->QueueSize(), 0u);

    // "$" empties the queue before entering its target: "Hint" is dropped,
    // while what the trigger queues on the way still comes first.
    flow->Enter(*flow->FindEntry("Hint"));
    // "$Game" clears the queue, so the pending "Hint" is lost. Entering "Game" then fires "Bonus"
    // again, so "Award" is shown first, then "Game", and then Advance has nothing left and gives
    // null.
    EXPECT_EQ(Name(flow->TakeExit(menu, "Fresh")), "Award");
    EXPECT_EQ(Name(flow->Advance()), "Game");
    EXPECT_EQ(flow->Advance(), nullptr);

    // The trigger heard "Menu" once and "Game" twice; "Award" and "Hint" never appear, although
    // both were shown.
    EXPECT_EQ(seen, (std::vector<std::string>{"Menu", "Game", "Game"}));
    EXPECT_NE(flow->GetTriggers()[0]->GetTrigger(), nullptr);
    EXPECT_EQ(flow->GetTriggers()[1]->GetTrigger(), nullptr);
}

// Always selects the exit name it was built with, and ignores the root given as context.
class FixedSelector : public game::flow::Selector {
public:
    explicit FixedSelector(std::string exit) : exit_(std::move(exit)) {}
    void SetContext(game::Root*) override {}
    std::string Select() override { return exit_; }

private:
    std::string exit_;
};

// An entry with a selector is passed straight through to the target of the exit that its selector
// picks. A selector name with no factory gives null, and a selector whose exit leads back to its
// own entry also gives null. Because failures leave the current entry alone, it stays at "ZenMap".
TEST(Flow, SelectorsChooseAnExit) {
    const char* doc = R"(<Flow Start="Menu">
      <Entry Name="Menu"><Exit Name="Play" Entry="Choose"/><Exit Name="Odd" Entry="Unknown"/>
                         <Exit Name="Loop" Entry="Loop"/></Entry>
      <Entry Name="Choose"><Selector Name="Fixed"/><Exit Name="Zen" Entry="ZenMap"/></Entry>
      <Entry Name="Unknown"><Selector Name="Missing"/><Exit Name="Zen" Entry="ZenMap"/></Entry>
      <Entry Name="Loop"><Selector Name="Back"/><Exit Name="Again" Entry="Loop"/></Entry>
      <Entry Name="ZenMap"/>
    </Flow>)";
    auto flow = Parse(doc);
    game::flow::SelectorRegistry selectors;
    selectors["Fixed"] = [] { return std::make_unique<FixedSelector>("Zen"); };
    selectors["Back"] = [] { return std::make_unique<FixedSelector>("Again"); };
    flow->SetSelectorRegistry(selectors);
    EntryDefinition* menu = flow->Start();
    EXPECT_EQ(Name(flow->TakeExit(menu, "Play")), "ZenMap"); // never "Choose" itself
    EXPECT_EQ(flow->TakeExit(menu, "Odd"), nullptr);         // unregistered selector
    EXPECT_EQ(flow->TakeExit(menu, "Loop"), nullptr);        // a selector leading to itself ends
    EXPECT_EQ(flow->GetCurrentName(), "ZenMap");
}

// Each document breaks one rule: two screens in one entry, a screen without a file, an unknown
// attribute, an exit using Target instead of Entry, an unknown element, the wrong root element,
// and an unclosed element. Each must fail to parse and leave no manager, and the log must name the
// unknown attribute and the unknown element.
TEST(Flow, BrokenDocumentsAreRefused) {
    tarbell::test::LogCapture log;
    const char* broken[] = {
        R"(<Flow Start="A"><Entry Name="A"><Screen><Resource Path="a"/></Screen>
                                    <Screen><Resource Path="b"/></Screen></Entry></Flow>)",
        R"(<Flow Start="A"><Entry Name="A"><Screen/></Entry></Flow>)", // a screen without a file
        R"(<Flow Start="A"><Entry Name="A" Colour="red"/></Flow>)",
        R"(<Flow Start="A"><Entry Name="A"><Exit Name="x" Target="B"/></Entry></Flow>)",
        R"(<Flow Start="A"><Stage Name="A"/></Flow>)",
        R"(<Screens Start="A"/>)",
        R"(<Flow Start="A"><Entry Name="A">)",
    };
    for (const char* doc : broken) {
        SCOPED_TRACE(doc);
        FlowDefinition flow;
        EXPECT_FALSE(flow.ParseMemory(doc, "bad.flow"));
        EXPECT_EQ(flow.GetManager(), nullptr);
    }
    EXPECT_NE(log.text().find("Colour"), std::string::npos);
    EXPECT_NE(log.text().find("Stage"), std::string::npos);
}

} // namespace
