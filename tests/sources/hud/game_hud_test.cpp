// The HUD's rules on a scene made in code: the pop-up scale, the monsters
// bar's curve, the labels it writes, a level without mana, and a scene that
// lacks a node.

#include "game/animation/animation_player.h"
#include "gameplay/level_parameters.h"
#include "hud/game_hud.h"
#include "hud/player_progress.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/lib3d/scene/text.h"
#include "test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace tarbell;

namespace {

using kesto::Atom;
using kesto::Vector2f;
using kesto::lib3d::node::Node;
using kesto::lib3d::node::Sprite;
using kesto::lib3d::node::Text;
using tarbell::GameHud;

// Each case pairs a point count with its expected pop-up scale to within 1e-4: 0.7 at zero, a step
// from 0.998 at 149 to 1.075 at 150, and a ceiling of 2.3 that is already reached at 2600 and
// still holds at 5000.
TEST(AddedScoreScale, GrowsWithThePointsUpToItsCap) {
    struct Case {
        int points;
        float scale;
    };
    // The points are streamed into each failure message, so a mismatch names the input that caused
    // it.
    for (const Case& c : {Case{0, 0.7f}, Case{149, 0.998f}, Case{150, 1.075f}, Case{1000, 1.5f},
                          Case{2600, 2.3f}, Case{5000, 2.3f}})
        EXPECT_NEAR(tarbell::AddedScoreScale(c.points), c.scale, 1e-4) << c.points;
}

TEST(MonsterSlots, LieAlongTheCurveOnAlternateSides) {
    // The first of several: the curve's first point, 15 off along the
    // normal of its first segment (19, 13).
    const float len = std::hypot(19.0f, 13.0f);
    // n is the unit vector (13, -19) / len, which is the clockwise normal of the segment (19, 13);
    // len is about 23.02. The expected offset subtracts 15 n from the point (43, 27), so the slot
    // sits on the side away from n.
    const Vector2f n{13 / len, -19 / len};
    // This is index 0 of a count of 3. It is even, so it lies at the first point with an angle of
    // 0.
    tarbell::MonsterSlot first = tarbell::MonsterSlotAt(0, 3);
    EXPECT_NEAR(first.offset.x, 43 - n.x * 15, 1e-3);
    EXPECT_NEAR(first.offset.y, 27 - n.y * 15, 1e-3);
    EXPECT_EQ(first.angle, 0.0f);
    // The last of three (even): the last point, 15 off along the last
    // segment's normal; a single slot lies there as well.
    const float last_len = std::hypot(16.0f, -14.0f);
    // m is the clockwise normal of the last segment (16, -14), rotated as (y, -x) to give (-14,
    // -16) / last_len.
    const Vector2f m{-14 / last_len, -16 / last_len};
    // Index 2 of 3 and the only slot of 1 both expect the point (371, 31) moved by -15 m. So a
    // lone slot lands at the curve's end, not at its start.
    for (auto [index, count] : {std::pair{2, 3}, std::pair{0, 1}}) {
        tarbell::MonsterSlot slot = tarbell::MonsterSlotAt(index, count);
        EXPECT_NEAR(slot.offset.x, 371 - m.x * 15, 1e-3) << index << " of " << count;
        EXPECT_NEAR(slot.offset.y, 31 - m.y * 15, 1e-3) << index << " of " << count;
    }
    // An odd slot hangs on the other side of the curve, turned by its index.
    tarbell::MonsterSlot odd = tarbell::MonsterSlotAt(1, 2);
    // The odd slot's offset adds 10 m where the even slots subtract 15. It is therefore both on
    // the opposite side of the curve and closer to it.
    EXPECT_NEAR(odd.offset.x, 371 + m.x * 10, 1e-3);
    EXPECT_NEAR(odd.offset.y, 31 + m.y * 10, 1e-3);
    // The expected angle equals the index, 1.
    EXPECT_EQ(odd.angle, 1.0f);
}

// The fixture builds its scene from GameHud's own required-node lists, so each HUD under test gets
// exactly the nodes it asks for. Tests then set parameters before they construct the HUD.
class GameHudTest : public testing::Test {
protected:
    GameHudTest() {
        // Each required name becomes a Text if it appears in RequiredTexts, and a Sprite for
        // ManaBarSlider, whose scale is read later. Any other name becomes a plain Node, except
        // Placeholder, which is skipped here and added under MonstersBar below.
        for (const std::string& name : GameHud::RequiredNodes()) {
            const bool text =
                std::find(GameHud::RequiredTexts().begin(), GameHud::RequiredTexts().end(), name) !=
                GameHud::RequiredTexts().end();
            if (text)
                new Text(Atom(name), &root);
            else if (name == "ManaBarSlider")
                new Sprite(Atom(name), &root);
            else if (name != "Placeholder")
                new Node(Atom(name), &root);
        }
        // Placeholder is made a child of MonstersBar rather than of root, which is why the loop
        // above leaves it out.
        auto* bar = root.find_node(Atom("MonstersBar"), false);
        new Node(Atom("Placeholder"), bar);
        // Field is not a required node. It is the parent that pop-ups and their copies are
        // expected to join.
        field = new Node(Atom("Field"), &root);
        setup.screenRoot = &root;
        setup.field = field;
        setup.animations = &animations;
        setup.player = &player;
        // The lookup wraps each key in angle brackets, so the tests can see which key the HUD
        // asked for; for example, "combo" turns into "<combo>".
        setup.text = [](std::string_view key) { return u"<" + kesto::to_wide(key) + u">"; };
    }
    // The caller must name a node that exists and is a Text, because the cast is not checked.
    std::u16string TextOf(const char* name) {
        return static_cast<Text*>(root.find_node(Atom(name), true))->get_text();
    }

    // Members are initialised in declaration order, so home must come before paths, which reads
    // home.path().
    tarbell::test::TempDir home;
    tarbell::test::PathScope paths{TARBELL_BUILT_ROOT, home.path()};
    Node root{Atom("Game")};
    Node* field = nullptr;
    game::AnimationPlayer animations;
    // The 42 is the wallet amount that ShowsScoreManaAndWallet expects to see before any change.
    tarbell::MemoryProgress player{LevelManager(), 42};
    tarbell::HudSetup setup;
    LevelParameters parameters;
};

TEST_F(GameHudTest, ShowsScoreManaAndWallet) {
    parameters.levelEnergy = 100;
    parameters.starCountGoal = 4;
    GameHud hud(setup, parameters);
    EXPECT_EQ(hud.WalletText(), u"42");
    // A goal of 4 stars gives 4 slots. The last one is named Placeholder3, so slot names are the
    // placeholder's name followed by a zero-based index.
    EXPECT_EQ(hud.SlotCount(), 4);
    EXPECT_EQ(hud.Slot(3)->get_name(), Atom("Placeholder3"));

    hud.SetScore(1234);
    // At 0.25 s the score is still counting up, and by 0.55 s in total it shows the final value.
    animations.Advance(0.25f);
    EXPECT_NE(hud.ScoreText(), u"1234") << "counting";
    animations.Advance(0.3f);
    EXPECT_EQ(hud.ScoreText(), u"1234");

    // 15.9 mana is shown as "15/100", with the fraction dropped. The slider's x scale, however,
    // keeps the unrounded ratio: 15.9 / 100 = 0.159.
    hud.SetMana(15.9f);
    animations.Advance(0.6f);
    EXPECT_EQ(hud.ManaText(), u"15/100");
    EXPECT_FLOAT_EQ(
        static_cast<Sprite*>(root.find_node(Atom("ManaBarSlider"), true))->get_scale().x, 0.159f);
    // 250 is above the level's 100, so both the text and the bar stop at 100.
    hud.SetMana(250);
    animations.Advance(0.6f);
    EXPECT_EQ(hud.ManaText(), u"100/100") << "capped";

    // The endless-mana value is expected to show "8", turned about 1.57075 around z and stretched
    // to 1.35 in y. Showing an ordinary amount afterwards must turn the rotation back to 0.
    hud.ShowWallet(tarbell::PlayerProgress::kEndlessManaPoints);
    auto* wallet = root.find_node(Atom("ManaPointsLabel"), true);
    EXPECT_EQ(hud.WalletText(), u"8");
    EXPECT_NEAR(wallet->get_rotation().z, 1.57075f, 1e-5);
    EXPECT_NEAR(wallet->get_scale().y, 1.35f, 1e-5);
    hud.ShowWallet(99999);
    EXPECT_EQ(hud.WalletText(), u"99999");
    EXPECT_EQ(wallet->get_rotation().z, 0.0f);
    // The wallet counts from 30 down to 15 and shows 15 once 0.6 s has passed.
    hud.AnimateWallet(30, 15);
    animations.Advance(0.6f);
    EXPECT_EQ(hud.WalletText(), u"15");
}

TEST_F(GameHudTest, PopsUpPointsWhereTheGroupWas) {
    parameters.levelEnergy = 100;
    GameHud hud(setup, parameters);
    // 150 points gives a scale of 1.075, the same value that AddedScoreScale's table expects.
    hud.ShowAddedScore({300, 200}, 150);
    auto* added = static_cast<Text*>(root.find_node(Atom("added_score"), true));
    EXPECT_TRUE(added->is_visible());
    // The pop-up hangs under field, so the position passed in (300, 200) is kept unchanged in
    // field units.
    EXPECT_EQ(added->get_parent(), field) << "field units";
    EXPECT_EQ(added->get_text(), u"+150");
    EXPECT_NEAR(added->get_scale().x, 1.075f, 1e-5);
    EXPECT_EQ(added->get_position().x, 300.0f);

    // before already includes added_score, so the two checks below count only what ShowCombo and
    // ShowLabel add.
    const std::size_t before = field->children().size();
    hud.ShowCombo({100, 100}, 3);
    hud.ShowLabel({100, 100}, "bonus_lightning");
    ASSERT_EQ(field->children().size(), before + 2);
    // The combo text is the count, then "x ", then the looked-up "combo" key. The label is just
    // its looked-up key.
    EXPECT_EQ(static_cast<Text*>(field->children()[before].get())->get_text(), u"3x <combo>");
    EXPECT_EQ(static_cast<Text*>(field->children()[before + 1].get())->get_text(),
              u"<bonus_lightning>");
    // After 3.1 s both copies have been removed, which brings field back to its earlier child
    // count.
    animations.Advance(3.0f);
    animations.Advance(0.1f);
    EXPECT_EQ(field->children().size(), before) << "the copies go when their pop-up ends";
}

// A levelEnergy of 0 hides the mana bar, and a starCountGoal of 0 hides the monsters bar. Mana and
// danger calls are then ignored: the text stays empty and InDanger stays false.
TEST_F(GameHudTest, ALevelWithoutManaHidesTheBar) {
    parameters.levelEnergy = 0;
    parameters.starCountGoal = 0;
    GameHud hud(setup, parameters);
    EXPECT_FALSE(root.find_node(Atom("ManaBar"), true)->is_visible());
    EXPECT_FALSE(root.find_node(Atom("MonstersBar"), true)->is_visible());
    hud.SetMana(50);
    hud.SetManaDanger(true);
    animations.Advance(1.0f);
    EXPECT_EQ(hud.ManaText(), u"");
    EXPECT_FALSE(hud.InDanger());
}

TEST_F(GameHudTest, CollectedMonstersMoveIntoTheirSlots) {
    parameters.starCountGoal = 2;
    GameHud hud(setup, parameters);
    // The monster starts under field. Collecting it is expected to reparent it into the first
    // slot.
    auto* sprite = new Node(Atom("Monster"), field);
    hud.CollectMonster(1, sprite);
    EXPECT_EQ(sprite->get_parent(), hud.Slot(0));
    EXPECT_EQ(hud.CollectedMonsters(), 1);
    // Null sprites still count. The count reaches 3 even though a goal of 2 made only two slots.
    hud.CollectMonster(2, nullptr);
    hud.CollectMonster(3, nullptr);
    EXPECT_EQ(hud.CollectedMonsters(), 3) << "counted even past the bar's end";
}

// For each required name, the node is renamed "Gone", and constructing the HUD must throw a Gluck
// whose message quotes the missing name. Placeholder is found because the search here descends
// into MonstersBar.
TEST_F(GameHudTest, ASceneWithoutANodeIsRefusedByName) {
    for (const char* name : {"score_label", "WinLabel", "ManaLabel", "Placeholder"}) {
        Node* node = root.find_node(Atom(name), true);
        node->set_name(Atom("Gone"));
        parameters.levelEnergy = 100;
        parameters.starCountGoal = 3;
        try {
            GameHud hud(setup, parameters);
            // ADD_FAILURE does not end the test, so the rename below still runs and the next name
            // starts from a complete scene.
            ADD_FAILURE() << name << " accepted";
        } catch (const kesto::Gluck& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + name + "\""),
                      std::string::npos)
                << e.what();
        }
        // The name is put back so that only one node is missing at a time.
        node->set_name(Atom(name));
    }
}

} // namespace
