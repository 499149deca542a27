/*
 * Builds the leaderboard rows by cloning the "Score" template once per ranked record in each of
 * the two modes. Each copy is offset by one column per mode and one row per rank, then filled with
 * the rank, name and score texts. Its highlight is shown when the row belongs to a local profile.
 * The template is detached afterwards, and both the back button and Esc click and exit to "Menu".
 */
#include "leaderboards_screen.h"

#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "kesto/lib3d/node/node.h"
#include "meta/profile_manager.h"
#include "store/leaderboard_table.h"

#include <string>

namespace tarbell::screens {

using kesto::lib3d::node::Node;

void LeaderboardsScreen::OnMenuInitialized() {
    GetButton("ButtonBack").OnClickListeners().Add([this](game::controls::Point) { Back(); });

    Node& score = GetNode("Score");
    const kesto::Vector3f offset = GetNode("ScoreOffset").get_position();
    Node* parent = score.get_parent();
    const LeaderboardTable& table = LeaderboardTable::Instance();
    ProfileManager& profiles = *ProfileManager::Instance();
    // m = 0 is Standard in the template's column; m = 1 is Zen, shifted right by offset.x.
    for (int m = 0; m < 2; ++m) {
        const GameMode mode = m == 0 ? GameMode::Standard : GameMode::Zen;
        const std::vector<LeaderboardRecord> rows = Rank(table, profiles, mode);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            std::unique_ptr<Node> copy = score.clone();
            kesto::Vector3f p = score.get_position();
            p.x += float(m) * offset.x;
            // Rows go downward: with offset.y = 40, rank k = 2 sits 80 below the template.
            p.y -= float(k) * offset.y;
            copy->set_position(p);
            copy->set_name(kesto::Atom("Score" + std::to_string(m) + std::to_string(k)));
            // A rival who happens to share a player's name is still a
            // rival: the row is the player's when the total matches too.
            bool local = false;
            // A row counts as local if any profile matches both its name and its total for this
            // mode; the scan does not stop at the first match.
            for (int i = 0; i < profiles.Count(); ++i)
                local = local || (profiles.At(i).name == rows[k].name &&
                                  profiles.At(i).Levels().ModeTotal(mode) == rows[k].score);
            if (Node* name = copy->find_node(kesto::Atom("Name"), true))
                SetNodeText(*name, std::to_string(k + 1) + ". " + rows[k].name);
            if (Node* value = copy->find_node(kesto::Atom("Value"), true))
                SetNodeText(*value, std::to_string(rows[k].score));
            if (Node* highlight = copy->find_node(kesto::Atom("Highlight"), true))
                highlight->set_visible(local);
            // Without a parent the copy is never attached, so the unique_ptr destroys it at the
            // end of the iteration.
            if (parent)
                parent->add_child(std::move(copy));
        }
    }
    // The template is detached only after both loops, because every row is cloned from it.
    if (parent)
        score.detach();
}

void LeaderboardsScreen::Back() {
    Click();
    GetHost().GetScreenManager().Exit("Menu");
}

// Only a keyboard Esc press is consumed; every other event is left unhandled.
void LeaderboardsScreen::OnKey(kesto::input::InputEvent& event) {
    if (event.device == "Keyboard" && event.kind == kesto::input::kPressed &&
        event.control == "Esc") {
        event.handled = true;
        Back();
    }
}

} // namespace tarbell::screens
