/*
 * Shows one mode's levels as horizontally scrolling pages of cloned buttons. OnMenuInitialized
 * hooks up the buttons and the cheat word, finds the "scroll" control and reads the catalogue. It
 * then builds the page dots and level buttons, sizes the scroll and moves to the remembered page.
 * File-level statics keep the selected level, the last page of each mode and the screen on show
 * across screen instances. A press records the scroll offset, and the click chooses the level only
 * if the pages barely moved; choosing or leaving sets left_, so only one exit is taken.
 */
#include "level_select_screen.h"

#include "game_screen.h"

#include "achievements/cheat_words.h"
#include "game/animation/animation_player.h"
#include "game/animation/base_animation.h"
#include "game/animation/group_animation.h"
#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "game/text_service.h"
#include "gameplay/balance.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/resource/filesystem_string.h"
#include "menu_profiles.h"
#include "meta/level_manager.h"

#include <algorithm>
#include <cmath>

namespace tarbell::screens {

using kesto::lib3d::node::Node;

namespace {

constexpr const char* kMusic = "data/music/main_theme";
constexpr const char* kDotAnimation = "DotAnimation";
constexpr const char* kPressAnimation = "LevelButtonPress";
// Horizontal scroll distance between press and click beyond which the click is treated as a drag.
constexpr float kDragSlack = 8;
constexpr const char* kZenScoreFont = "data/levelselect/score_zen.font";
// Horizontal distance between neighbouring page dots.
constexpr float kDotSpacing = 36;

// These statics outlive any one screen: selected points into the catalogue, remembered holds the
// last page of Standard (index 0) and Zen (index 1), and showing names the map between its
// initialization and its destruction.
const LevelProfile* selected = nullptr;
int remembered[2] = {0, 0};
LevelSelectScreen* showing = nullptr;

// Every mode other than Zen shares slot 0.
int& Remembered(GameMode mode) {
    return remembered[mode == GameMode::Zen ? 1 : 0];
}

} // namespace

LevelSelectScreen::LevelSelectScreen() = default;

// Clears showing only if it still names this screen, so a newer map is not forgotten. It then
// removes the cheat callback and stops animations that still refer to this screen's nodes.
LevelSelectScreen::~LevelSelectScreen() {
    if (showing == this)
        showing = nullptr;
    // cheat_ stays 0 when OnMenuInitialized never ran, so there is then no callback to remove.
    if (cheat_ > 0)
        if (CheatWord* word = CheatWordService::Instance().Find(CheatWordService::kLevelsWord))
            word->RemoveCallback(cheat_);
    if (dot_active_)
        game::AnimationPlayer::Instance().Stop(dot_active_, kDotAnimation);
    for (Node* node : button_nodes_)
        game::AnimationPlayer::Instance().Stop(node, kPressAnimation);
}

const LevelProfile* LevelSelectScreen::SelectedLevel() {
    return selected;
}
void LevelSelectScreen::SetSelectedLevel(const LevelProfile* level) {
    selected = level;
}

std::string LevelSelectScreen::SelectedLevelFile() {
    // A level whose fileName is "forest1" gives "data/levels/forest1.xml"; with no selection the
    // result is empty.
    return selected ? "data/levels/" + selected->fileName + ".xml" : std::string();
}

int LevelSelectScreen::RememberedPage(GameMode mode) {
    return Remembered(mode);
}
void LevelSelectScreen::ForgetPages() {
    remembered[0] = remembered[1] = 0;
}
LevelSelectScreen* LevelSelectScreen::Showing() {
    return showing;
}

std::string LevelSelectScreen::GetDecorationsPath() const {
    return CurrentGameMode() == GameMode::Zen ? "data/decorations/zenlevelmap.xml"
                                              : "data/decorations/levelmap.xml";
}

kesto::WideString LevelSelectScreen::Text(std::string_view key) const {
    // Falls back to the not-found text when the host has no text service.
    if (const auto* texts = GetHost().GetService<game::TextService>())
        return texts->Lookup(kesto::Atom(key));
    return kesto::WideString(game::kTextNotFound);
}

void LevelSelectScreen::OnMenuInitialized() {
    showing = this;
    mode_ = CurrentGameMode();
    Host().PlayMusic(kMusic);

    GetButton("storeButton").OnClickListeners().Add([this](game::controls::Point) {
        Click();
        GetHost().GetScreenManager().ExitPush("Store");
    });
    GetButton("ButtonBack").OnClickListeners().Add([this](game::controls::Point) {
        // left_ keeps a second click, or Esc after a click, from exiting twice.
        if (left_)
            return;
        left_ = true;
        Click();
        GetHost().GetScreenManager().Exit("Menu");
    });
    GetButton("ButtonLeft").OnClickListeners().Add([this](game::controls::Point) { PageLeft(); });
    GetButton("ButtonRight").OnClickListeners().Add([this](game::controls::Point) { PageRight(); });
    // The secret word that opens every level, while the map is shown.
    cheat_ = CheatWordService::Instance().Word(CheatWordService::kLevelsWord).AddCallback([this] {
        UnlockAll();
    });

    game::controls::Control* scroll = GetScreen().FindControl(kesto::Atom("scroll"));
    scroll_ = scroll ? scroll->As<game::controls::Scroll>() : nullptr;
    // The whole page layout depends on the scroll control, so its absence stops initialization
    // with an exception.
    if (!scroll_)
        throw kesto::Gluck("LevelSelectScreen::OnInitialized", "Unable to find key scroll");
    // The page size keeps its 840 by 490 default unless the scroll's hit shape is a rectangle.
    if (auto* rect = dynamic_cast<game::controls::RectangleHitShape*>(scroll_->GetHitShape()))
        page_size_ = {rect->GetRect().width, rect->GetRect().height};

    MenuProfiles& profiles = MenuProfiles::Current();
    catalogue_ = profiles.Catalogue();
    // Without a catalogue levels_ stays empty, which still counts as one page.
    if (catalogue_)
        levels_ = catalogue_->LevelsOf(mode_);
    profiles.RaiseBestTotal(mode_);

    if (mode_ == GameMode::Zen)
        if (Node* title = FindNode("Title"))
            SetNodeText(*title, Text("title_zen_select"));
    if (Node* label = FindNode("ScoreLabel")) {
        // With no catalogue the label shows a total of 0.
        const int total = catalogue_ ? catalogue_->ModeTotal(mode_) : 0;
        SetNodeText(*label,
                    game::FormatText(Text("level_total"), kesto::to_wide(std::to_string(total))));
    }

    // Both builders depend on levels_ being filled above, since GetPageCount counts its entries.
    BuildDots();
    BuildButtons();

    // Content is one page wide per page: 30 levels give two pages, so 1680 by 490 with the default
    // page size.
    scroll_->SetContentSize({page_size_.x * float(GetPageCount()), page_size_.y});
    scroll_->OnPageListeners().Add([this](int page) { OnPage(page); });
    // The remembered page is clamped because the catalogue may now have fewer pages. Offset and
    // page are set directly, and OnPage runs by hand so the arrows, the dot and the memory agree
    // with them.
    const int page = std::clamp(Remembered(mode_), 0, GetPageCount() - 1);
    scroll_->SetOffset({page_size_.x * float(page), 0});
    scroll_->SetPage(page);
    OnPage(page);
    // The dot stands on its page at once.
    game::AnimationPlayer::Instance().Stop(dot_active_, kDotAnimation);
    if (dot_active_ && page < int(dots_.size())) {
        kesto::Vector3f p = dots_[std::size_t(page)]->get_position();
        // The active dot sits 0.1 lower in z than the plain dot it covers, the same shift OnPage
        // uses.
        p.z -= 0.1f;
        dot_active_->set_position(p);
    }
}

void LevelSelectScreen::BuildDots() {
    // The scene's "Dot" serves as page 0 and its clones supply the rest, so dots_ holds exactly
    // one node per page.
    Node& dot = GetNode("Dot");
    dot_active_ = &GetNode("DotActive");
    const int pages = GetPageCount();
    const kesto::Vector3f base = dot.get_position();
    dots_.push_back(&dot);
    for (int i = 1; i < pages; ++i) {
        std::unique_ptr<Node> copy = dot.clone();
        dots_.push_back(dot.get_parent()->add_child(std::move(copy)));
    }
    for (int i = 0; i < pages; ++i) {
        kesto::Vector3f p = base;
        // Dots are centred on the template's x: with three pages they sit at -36, 0 and +36 from
        // it.
        p.x = base.x + (float(i) - float(pages - 1) / 2) * kDotSpacing;
        dots_[std::size_t(i)]->set_position(p);
    }
    // A single page shows neither the dots nor the active dot.
    dot.set_visible(pages > 1);
    dot_active_->set_visible(pages > 1);
}

void LevelSelectScreen::BuildButtons() {
    Node& level_template = GetNode("LevelButton");
    Node* root = level_template.get_parent();
    const kesto::Vector3f first = level_template.get_position();
    // The default step is 130 right per column and 118 down per row, unless "ButtonsOffset" gives
    // another.
    kesto::Vector3f step{130, -118, 0};
    if (Node* offset = FindNode("ButtonsOffset"))
        step = offset->get_position();
    // The parent's world translation turns local button positions into the coordinates the hit
    // shapes need.
    const kesto::Vector3f origin = root->compute_world_matrix().get_translation();
    // The button's face is 112 pixels square around its origin.
    const kesto::Rectf shape{-56, -56, 112, 112};

    // place maps a catalogue index to a local position. With the default step and page width,
    // index 30 is page 1, slot 6, so column 0, row 1, at first.x + 840 and first.y - 118.
    const auto place = [&](std::size_t index) {
        const int page = int(index) / kLevelsPerPage, slot = int(index) % kLevelsPerPage;
        return kesto::Vector3f{first.x + step.x * float(slot % kColumns) +
                                   page_size_.x * float(page),
                               first.y + step.y * float(slot / kColumns), first.z};
    };

    for (std::size_t i = 0; i < levels_.size(); ++i) {
        // Names follow the level number, not the index, so each name matches the level its button
        // stands for.
        const std::string name = "Level_" + std::to_string(levels_[i]->number);
        std::unique_ptr<Node> copy = level_template.clone();
        copy->set_name(kesto::Atom(name));
        copy->set_visible(true);
        const kesto::Vector3f at = place(i);
        copy->set_position(at);
        Node* node = root->add_child(std::move(copy));
        button_nodes_.push_back(node);

        auto impl = std::make_unique<game::controls::Button>();
        // The raw pointer keeps access to the Button after impl is moved into the Control, which
        // then owns it.
        game::controls::Button* button = impl.get();
        // The hit rectangle is in world coordinates and centred on the button: origin plus
        // position, starting 56 left and 56 below, 112 wide and high.
        impl->SetHitShape(std::make_unique<game::controls::RectangleHitShape>(
            kesto::Rectf{origin.x + at.x + shape.left, origin.y + at.y + shape.bottom, shape.width,
                         shape.height}));
        auto control = std::make_unique<game::controls::Control>(kesto::Atom(name), &GetRootNode(),
                                                                 std::move(impl));
        button->SetNodeName(name);
        buttons_.push_back(&GetScreen().AddControl(std::move(control)));
        // Every press stores the scroll offset for the click check. Locked levels get no shrink
        // animation, but release still scales them back to full size.
        button->OnPressListeners().Add([this, node, i](game::controls::Point) {
            press_offset_ = scroll_->GetOffset();
            if (!levels_[i]->locked)
                game::AnimationPlayer::Instance().Play(
                    kPressAnimation, std::make_unique<game::ScaleAnimation>(
                                         node, 0.06f, kesto::Vector3f{0.93f, 0.93f, 1}));
        });
        button->OnReleaseListeners().Add([node](game::controls::Point) {
            game::AnimationPlayer::Instance().Play(
                kPressAnimation,
                std::make_unique<game::ScaleAnimation>(node, 0.08f, kesto::Vector3f{1, 1, 1}));
        });
        button->OnClickListeners().Add([this, i](game::controls::Point) {
            // A press that dragged the pages along is no choice of a level.
            const kesto::Vector2f now = scroll_->GetOffset();
            // The click counts only if the pages moved at most 8 since the press and no drag is
            // still in progress.
            if (std::abs(now.x - press_offset_.x) > kDragSlack || scroll_->IsDragging())
                return;
            ChooseLevel(i);
        });
        // The scroll item takes the local rectangle, without the root's world translation.
        scroll_->AddItem(
            *node, kesto::Rectf{at.x + shape.left, at.y + shape.bottom, shape.width, shape.height});
        // ShowLevel reads button_nodes_[i], so it must follow the push_back above.
        ShowLevel(i);
    }
    // The template stays in the scene, hidden, as the source of the clones.
    level_template.set_visible(false);

    // The signpost stands on the place after the last level, when that
    // place is on the last page.
    Node* more = FindNode("MoreLevels");
    Node* picture = FindNode("MoreLevelsPicture");
    // With 24 levels the last page is full and the signpost is hidden; with 25 it takes index 25,
    // the second slot of page 1.
    const bool room = levels_.size() % kLevelsPerPage != 0;
    // The caption stands under the post, clear of it.
    for (auto [node, dy] : {std::pair{picture, 14.0f}, std::pair{more, -54.0f}}) {
        if (!node)
            continue;
        // Both nodes take the slot after the last level and keep their own z; the picture stands
        // 14 above it and the caption 54 below.
        kesto::Vector3f at = place(levels_.size());
        at.y += dy;
        at.z = node->get_position().z;
        node->set_position(at);
        node->set_visible(room);
        // The item rectangle is taken around the slot itself, undoing dy, so both nodes share the
        // button-sized area.
        if (room)
            scroll_->AddItem(*node, kesto::Rectf{at.x + shape.left, at.y - dy + shape.bottom,
                                                 shape.width, shape.height});
    }
}

void LevelSelectScreen::ShowLevel(std::size_t index) {
    // Each child node is optional and skipped when absent. A locked level shows its chain and the
    // unavailable frame on both type and face.
    const LevelProfile& level = *levels_[index];
    Node& node = *button_nodes_[index];
    const auto child = [&node](const char* name) {
        return node.find_node(kesto::Atom(name), true);
    };
    if (Node* chain = child("ButtonChain"))
        chain->set_visible(level.locked);
    if (Node* number = child("ButtonNumber"))
        SetNodeText(*number, std::to_string(level.number));
    if (Node* score = child("ButtonScore")) {
        // Zen scores are white; the template's font is the Standard colour.
        auto* text = dynamic_cast<kesto::lib3d::node::Text*>(score);
        // The Zen font replaces only the font of a Text node that already has one.
        if (mode_ == GameMode::Zen && text && !text->get_font().str().empty())
            text->set_font(kesto::FilesystemString(kZenScoreFont));
        // A best score of 0 or less leaves the score text empty.
        SetNodeText(*score, level.bestScore > 0 ? std::to_string(level.bestScore) : std::string());
    }
    if (Node* type = child("LevelType"))
        SetNodeFrame(*type, level.locked ? "level_unavailable" : "level_select_" + level.type);
    if (Node* face = child("Face"))
        SetNodeFrame(*face, level.locked ? "level_unavailable" : "level_unlocked");
}

void LevelSelectScreen::ChooseLevel(std::size_t index) {
    // Out-of-range indexes and locked levels are ignored, as is any choice once the screen is
    // leaving.
    if (left_ || index >= levels_.size() || levels_[index]->locked)
        return;
    left_ = true;
    Click();
    // The choice is stored for SelectedLevel and handed to the game screen before the exit.
    SetSelectedLevel(levels_[index]);
    GameScreen::SetLevelToPlay(*levels_[index]);
    GetHost().GetScreenManager().Exit("Game");
}

void LevelSelectScreen::Show(std::string_view name, bool visible) {
    if (Node* node = FindNode(name))
        node->set_visible(visible);
}

int LevelSelectScreen::GetPage() const {
    // Until the scroll is found the page reads as 0.
    return scroll_ ? scroll_->GetPage() : 0;
}

void LevelSelectScreen::PageLeft() {
    // Paging does nothing at the first page, and PageRight likewise at the last.
    if (GetPage() > 0)
        scroll_->SetPage(GetPage() - 1);
}

void LevelSelectScreen::PageRight() {
    if (GetPage() < GetPageCount() - 1)
        scroll_->SetPage(GetPage() + 1);
}

void LevelSelectScreen::OnPage(int page) {
    // The clamp keeps the remembered page valid even if the scroll reports a page beyond the
    // levels.
    page = std::clamp(page, 0, GetPageCount() - 1);
    Remembered(mode_) = page;
    // An arrow shows only where there is a page to go to.
    Show("ButtonLeft", page > 0);
    Show("ButtonRight", page < GetPageCount() - 1);
    // Without the active dot, or for a page that has no dot, only the arrows and the memory
    // change.
    if (!dot_active_ || page >= int(dots_.size()))
        return;
    kesto::Vector3f target = dots_[std::size_t(page)]->get_position();
    target.z -= 0.1f;
    // The dot shrinks to 0.4 over 0.1, moves to the page's dot over 0.05, then grows back over
    // 0.1.
    game::AnimationPlayer::Instance().Play(
        kDotAnimation,
        std::make_unique<game::SequenceAnimation>(
            std::make_unique<game::ScaleAnimation>(dot_active_, 0.1f,
                                                   kesto::Vector3f{0.4f, 0.4f, 1}),
            std::make_unique<game::MoveAnimation>(dot_active_, 0.05f, target),
            std::make_unique<game::ScaleAnimation>(dot_active_, 0.1f, kesto::Vector3f{1, 1, 1})));
}

void LevelSelectScreen::UpdateMenu(double dt) {
    // Drives the shared animation player with this frame's time, which runs the dot and press
    // animations.
    game::AnimationPlayer::Instance().Advance(float(dt));
}

void LevelSelectScreen::OnKey(kesto::input::InputEvent& event) {
    // Only keyboard presses count. Esc leaves without the click sound, and after leaving a further
    // Esc is not marked handled; the arrow keys are never marked handled.
    if (event.device != "Keyboard" || event.kind != kesto::input::kPressed)
        return;
    if (event.control == "Esc" && !left_) {
        event.handled = true;
        left_ = true;
        GetHost().GetScreenManager().Exit("Menu");
    } else if (event.control == "Left") {
        PageLeft();
    } else if (event.control == "Right") {
        PageRight();
    }
}

// Does nothing when there are no levels. The first level's score is set before the loop, so the
// 100 only fills levels still at 0 or below. buttons_ and levels_ share indexes because
// BuildButtons fills them in the same loop.
void LevelSelectScreen::UnlockAll() {
    if (levels_.empty())
        return;
    levels_.front()->bestScore = Balance::Instance().zenPrice;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        levels_[i]->locked = false;
        if (levels_[i]->bestScore <= 0)
            levels_[i]->bestScore = 100;
        buttons_[i]->SetEnabled(true);
        ShowLevel(i);
    }
}

} // namespace tarbell::screens
