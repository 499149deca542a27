/*
 * Builds the achievements screen when its menu initializes. It finds the paging scroll, sizes the
 * scroll's content to one page per eight achievements, clones the page dots and the tiles from
 * their templates, and links the arrows, dots and keys to page turns. The achievements come from
 * the collection given to UseCollection, or else from the current profile; when there are none,
 * the tile template is hidden and the screen keeps one page. When the scroll reports a page,
 * OnPage moves the active dot by an animation that UpdateMenu advances each frame and the
 * destructor stops.
 */
#include "achievements_screen.h"

#include "achievements/achievement_base.h"
#include "achievements/achievement_collection.h"
#include "game/animation/animation_player.h"
#include "game/animation/base_animation.h"
#include "game/animation/group_animation.h"
#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "meta/profile_manager.h"

#include <algorithm>

namespace tarbell::screens {

using kesto::lib3d::node::Node;

namespace {

// The name under which the dot animation is both played and stopped.
constexpr const char* kDotAnimation = "DotAnimation";
// Distance between the centres of neighbouring page dots.
constexpr float kDotSpacing = 36;
// How far the arrows stand beyond the outer dots.
constexpr float kArrowGap = 100;

// Shared by every instance of the screen and kept until UseCollection(nullptr) is called.
AchievementCollection* chosen = nullptr;

// Moves a button's node to x and its hit rectangle along with it.
void MoveButton(game::controls::Control& control, Node& node, float x) {
    kesto::Vector3f at = node.get_position();
    // The hit rectangle shifts by the same amount as the node: moving a node from 400 to 300
    // lowers the rectangle's left edge by 100. Only rectangle hit shapes are moved.
    const float dx = x - at.x;
    at.x = x;
    node.set_position(at);
    auto& impl = control.GetImpl();
    if (auto* rect = dynamic_cast<game::controls::RectangleHitShape*>(impl.GetHitShape())) {
        kesto::Rectf r = rect->GetRect();
        r.left += dx;
        impl.SetHitShape(std::make_unique<game::controls::RectangleHitShape>(r));
    }
}

AchievementCollection* PlayerAchievements() {
    if (chosen)
        return chosen;
    ProfileManager* manager = ProfileManager::Instance(true);
    // There is nothing to show when no profile manager exists or no profile is current (the index
    // is negative).
    if (!manager || manager->CurrentIndex() < 0)
        return nullptr;
    return &manager->Current().Achievements();
}

} // namespace

void AchievementsScreen::UseCollection(AchievementCollection* collection) {
    chosen = collection;
}

std::string AchievementsScreen::PicturePath(const std::string& texture, bool unlocked) {
    // Example: texture "gold" when locked gives "data/achievements/screen/gold_off".
    return kPictureFolder + texture + (unlocked ? "" : "_off");
}

AchievementsScreen::AchievementsScreen() = default;

AchievementsScreen::~AchievementsScreen() {
    // The running animation holds a pointer to dot_active_, so it is stopped before the screen
    // goes.
    if (dot_active_)
        game::AnimationPlayer::Instance().Stop(dot_active_, kDotAnimation);
}

void AchievementsScreen::OnMenuInitialized() {
    GetButton("ButtonBack").OnClickListeners().Add([this](game::controls::Point) {
        Click();
        Back();
    });
    GetButton("ButtonLeft").OnClickListeners().Add([this](game::controls::Point) { PageLeft(); });
    GetButton("ButtonRight").OnClickListeners().Add([this](game::controls::Point) { PageRight(); });
    dot_active_ = &GetNode("DotActive");
    game::controls::Control* scroll = GetScreen().FindControl(kesto::Atom("scroll"));
    scroll_ = scroll ? scroll->As<game::controls::Scroll>() : nullptr;
    if (!scroll_)
        throw kesto::Gluck("AchievementsScreen::OnInitialized", "Unable to find key scroll");
    // Without a rectangle hit shape, the page keeps the default size of 1024 by 768.
    if (auto* rect = dynamic_cast<game::controls::RectangleHitShape*>(scroll_->GetHitShape()))
        page_size_ = {rect->GetRect().width, rect->GetRect().height};

    AchievementCollection* collection = PlayerAchievements();
    const int count = collection ? collection->Count() : 0;
    // Integer division truncates toward zero: 0 achievements give 1 page, 8 give 1, and 9 give 2.
    pages_ = std::max(1, (count - 1) / kPerPage + 1);
    scroll_->SetContentSize({page_size_.x * float(pages_), page_size_.y});
    scroll_->SetOffset(scroll_->GetOffset());

    // The dots come first, because they hook the page listener that the tiles' paging relies on to
    // show which page is current.
    BuildDots();
    if (collection)
        BuildTiles(*collection);
    else
        GetNode("Achievement").set_visible(false);
}

void AchievementsScreen::BuildDots() {
    Node& dot = GetNode("Dot");
    Node& left = GetNode("ButtonLeft");
    Node& right = GetNode("ButtonRight");
    // A single page needs no dots and no arrows.
    if (pages_ < 2) {
        dot.set_visible(false);
        dot_active_->set_visible(false);
        left.set_visible(false);
        right.set_visible(false);
        return;
    }
    const kesto::Vector3f base = dot.get_position();
    dots_.push_back(&dot);
    for (int i = 1; i < pages_; ++i)
        dots_.push_back(dot.get_parent()->add_child(dot.clone()));
    // Each dot's hit rectangle is the parent's world translation plus the dot's local position, so
    // no parent scale or rotation is applied to it.
    const kesto::Vector3f origin = dot.get_parent()->compute_world_matrix().get_translation();
    // The dot picture is 24 pixels across; its button is a little larger.
    const kesto::Rectf shape{-16, -16, 32, 32};
    for (int i = 0; i < pages_; ++i) {
        kesto::Vector3f p = base;
        // The dots are centred on the template's x: with 3 pages, the offsets are -36, 0 and 36.
        p.x = base.x + (float(i) - float(pages_ - 1) / 2) * kDotSpacing;
        dots_[std::size_t(i)]->set_position(p);

        const std::string name = "Dot_" + std::to_string(i);
        auto impl = std::make_unique<game::controls::Button>();
        game::controls::Button* button = impl.get();
        impl->SetHitShape(std::make_unique<game::controls::RectangleHitShape>(
            kesto::Rectf{origin.x + p.x + shape.left, origin.y + p.y + shape.bottom, shape.width,
                         shape.height}));
        // Clicking the dot of the page already shown does nothing.
        button->OnClickListeners().Add([this, i](game::controls::Point) {
            if (GetPage() != i)
                scroll_->SetPage(i);
        });
        GetScreen().AddControl(std::make_unique<game::controls::Control>(
            kesto::Atom(name), &GetRootNode(), std::move(impl)));
    }
    // The arrows stand kArrowGap beyond the outer dots: with 3 pages and a base x of 0, they sit
    // at -136 and 136.
    MoveButton(GetButtonControl("ButtonLeft"), left, dots_.front()->get_position().x - kArrowGap);
    MoveButton(GetButtonControl("ButtonRight"), right, dots_.back()->get_position().x + kArrowGap);

    scroll_->OnPageListeners().Add([this](int page) { OnPage(page); });
    kesto::Vector3f active = dots_.front()->get_position();
    // The active dot is offset in z from the dot it covers, and OnPage keeps the same offset.
    active.z -= 0.1f;
    dot_active_->set_position(active);
    // A paging scroll is reset to page 0, and the active dot is set for that page directly.
    if (scroll_->IsPaging()) {
        scroll_->SetOffset({0, scroll_->GetOffset().y});
        scroll_->SetPage(0);
        OnPage(0);
    }
}

void AchievementsScreen::BuildTiles(AchievementCollection& collection) {
    Node& tile = GetNode("Achievement");
    Node* parent = tile.get_parent();
    const kesto::Vector3f first = tile.get_position();
    const kesto::Vector3f step = GetNode("AchievementOffset").get_position();
    float block = 0;
    if (Node* gap = FindNode("AchievementBlockOffset"))
        block = gap->get_position().x;

    // Tiles in display order; equal places keep the collection's order.
    std::vector<const AchievementBase*> rules;
    for (int i = 0; i < collection.Count(); ++i)
        rules.push_back(&collection.At(i));
    // A stable sort by index, so rules with equal places keep the collection's order.
    std::stable_sort(
        rules.begin(), rules.end(),
        [](const AchievementBase* a, const AchievementBase* b) { return a->index < b->index; });

    for (std::size_t k = 0; k < rules.size(); ++k) {
        // Example: the tile at k = 9 is in column 9/4 = 2, on page 9/8 = 1 and in row 9%4 = 1, so
        // its x is first.x + 2*step.x + block and its y is first.y + step.y.
        const AchievementBase& rule = *rules[k];
        // Columns of four, two to a page; each page is the block gap further
        // on than the column pitch alone would put it.
        const kesto::Vector3f at{first.x + float(int(k) / kPerColumn) * step.x +
                                     float(int(k) / kPerPage) * block,
                                 first.y + float(int(k) % kPerColumn) * step.y, first.z};
        std::unique_ptr<Node> copy = tile.clone();
        copy->set_name(kesto::Atom("Achievement_" + rule.name));
        copy->set_visible(true);
        copy->set_position(at);
        Node* node = parent->add_child(std::move(copy));
        // A path is pushed for every tile, whether or not the tile has a "Picture" node, so
        // pictures_ keeps tile order.
        pictures_.push_back(PicturePath(rule.texture, rule.unlocked));
        if (Node* picture = node->find_node(kesto::Atom("Picture"), false))
            SetNodePicture(*picture, pictures_.back());
        if (Node* title = node->find_node(kesto::Atom("Title"), false))
            SetNodeText(*title, std::u16string_view(rule.title));
        if (Node* description = node->find_node(kesto::Atom("Description"), false))
            SetNodeText(*description, std::u16string_view(rule.description));
        // A tile shows while its middle band, nearly a column wide and
        // centred on it, is wholly in the view.
        const float band = std::max(step.x - 20, 1.0f);
        // The band is 20 units tall and centred on the tile: a column pitch of 300 gives a band
        // 280 wide.
        scroll_->AddItem(*node, kesto::Rectf{at.x - band / 2, at.y - 10, band, 20});
        tiles_.push_back(node);
    }
    // The template is detached only after all the clones are made, so only the copies remain on
    // screen.
    tile.detach();
}

int AchievementsScreen::GetPage() const {
    // Page 0 is reported before the scroll is found.
    return scroll_ ? scroll_->GetPage() : 0;
}

void AchievementsScreen::PageLeft() {
    if (GetPage() > 0)
        scroll_->SetPage(GetPage() - 1);
}

void AchievementsScreen::PageRight() {
    if (GetPage() < pages_ - 1)
        scroll_->SetPage(GetPage() + 1);
}

void AchievementsScreen::OnPage(int page) {
    // Pages without a dot, including every page when there is only one, are ignored.
    if (!dot_active_ || page < 0 || page >= int(dots_.size()))
        return;
    kesto::Vector3f target = dots_[std::size_t(page)]->get_position();
    target.z -= 0.1f;
    // The dot shrinks to 0.4 in 0.1 s, moves in 0.05 s, then grows back in 0.1 s: 0.25 s in all.
    game::AnimationPlayer::Instance().Play(
        kDotAnimation,
        std::make_unique<game::SequenceAnimation>(
            std::make_unique<game::ScaleAnimation>(dot_active_, 0.1f,
                                                   kesto::Vector3f{0.4f, 0.4f, 1}),
            std::make_unique<game::MoveAnimation>(dot_active_, 0.05f, target),
            std::make_unique<game::ScaleAnimation>(dot_active_, 0.1f, kesto::Vector3f{1, 1, 1})));
}

void AchievementsScreen::UpdateMenu(double dt) {
    // Without this call, the dot animation would not progress.
    game::AnimationPlayer::Instance().Advance(float(dt));
}

void AchievementsScreen::Back() {
    // Guards against a second Exit, for example when the Back button and Esc both fire.
    if (left_)
        return;
    left_ = true;
    GetHost().GetScreenManager().Exit("Menu");
}

void AchievementsScreen::OnKey(kesto::input::InputEvent& event) {
    if (event.device != "Keyboard" || event.kind != kesto::input::kPressed)
        return;
    if (event.control == "Esc") {
        // Only Esc marks the event handled; the arrow keys turn the page but leave it unhandled.
        event.handled = true;
        Back();
    } else if (event.control == "Left") {
        PageLeft();
    } else if (event.control == "Right") {
        PageRight();
    }
}

} // namespace tarbell::screens
