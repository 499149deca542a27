/*
 * Drives the game screen's heads-up display from nodes found by name in the screen's scene. The
 * constructor looks up the labels and bars and hides the pop-ups. When the level has mana, it also
 * wires the mana bar and wallet. Shown numbers (score, mana, wallet) are float members that
 * ValueAnimations move towards a target in the shared number group, and each tick rewrites a
 * label. Pop-ups are clones of the bonus or mana-bottle nodes placed on the field node and handed
 * to their animation with SetOwnsNode. The monsters bar clones a placeholder per goal monster
 * along a fixed curve, and collected monsters are reparented into those slots in order.
 */
#include "hud/game_hud.h"

#include "effects/particle_effects.h"
#include "game/animation/animation_player.h"
#include "game/animation/group_animation.h"
#include "gameplay/level_parameters.h"
#include "hud/player_progress.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace tarbell {

using kesto::Atom;
using kesto::Vector2f;
using kesto::Vector3f;
using kesto::lib3d::node::Node;
using kesto::lib3d::node::Sprite;
using kesto::lib3d::node::Text;

namespace {

// Location named in every error thrown by Find, FindText and the constructor.
const char* const kWhere = "tarbell::GameHud::GameHud";
// Animation group names. The number group is shared by the score, mana and wallet counters, which
// are stopped separately by value pointer.
const std::string kNumberGroup = "NumberAnimation";
const std::string kScoreGroup = "ScoreAnimation";
const std::string kBonusGroup = "BonusAnimation";
const std::string kDangerGroup = "DangerAnimation";
const std::string kLabelDangerGroup = "LabelDangerAnimation";
const std::string kHighlightGroup = "Highlight";
const std::string kBottleGroup = "bottle";
const std::string kCollectGroup = "collect";

// Z given to every pop-up placed on the field node.
constexpr float kPopupDepth = 1.0f;
constexpr float kBonusRise = 70.0f;
constexpr float kBonusSeconds = 2.5f;
constexpr float kPopupRise = 36.0f;
constexpr float kPopupSeconds = 0.9f;
constexpr float kBottleSeconds = 0.8f;
constexpr float kCollectSeconds = 0.6f;
// Rotation given to the wallet label while it shows the endless mark.
constexpr float kEndlessTurn = 1.57075f;

// The monsters bar's curve, reference units from the placeholder, y down.
constexpr std::array<Vector2f, 18> kSlotPath{{
    {43, 27},
    {62, 40},
    {79, 48},
    {99, 51},
    {118, 51},
    {140, 49},
    {162, 44},
    {183, 37},
    {202, 31},
    {227, 24},
    {246, 22},
    {265, 26},
    {283, 36},
    {302, 46},
    {320, 53},
    {339, 53},
    {355, 45},
    {371, 31},
}};

// A zero vector is returned unchanged instead of being divided by zero.
Vector2f Normalized(Vector2f v) {
    const float length = std::hypot(v.x, v.y);
    return length > 0 ? Vector2f{v.x / length, v.y / length} : v;
}

// Turns the direction from vertex k to k+1 by a quarter turn, (dx, dy) to (dy, -dx), then
// normalises it. For example, segment 0 has d = (19, 13) and normal (13, -19)/23.0. k must be at
// most 16.
Vector2f SegmentNormal(std::size_t k) {
    const Vector2f d{kSlotPath[k + 1].x - kSlotPath[k].x, kSlotPath[k + 1].y - kSlotPath[k].y};
    return Normalized({d.y, -d.x});
}

// End vertices take their single segment's normal. Inner vertices average the two neighbouring
// normals, so offsets bend smoothly at the corners.
Vector2f VertexNormal(std::size_t k) {
    if (k == 0)
        return SegmentNormal(0);
    if (k + 1 == kSlotPath.size())
        return SegmentNormal(k - 1);
    const Vector2f a = SegmentNormal(k - 1), b = SegmentNormal(k);
    return Normalized({a.x + b.x, a.y + b.y});
}

std::u16string Wide(const std::string& text) {
    return kesto::to_wide(text);
}

std::u16string Number(int value) {
    return Wide(std::to_string(value));
}

// A step that shows its node as it starts and plays an engine animation on
// it.
class ShowAndPlay : public game::ResourceAnimation {
public:
    ShowAndPlay(Node* node, const std::string& name) : game::ResourceAnimation(node, name) {}
    // Nodes hidden by the constructor, such as the win and lose labels, become visible only once
    // this step starts.
    void OnStart() override {
        if (Node* node = GetNode())
            node->set_visible(true);
        game::ResourceAnimation::OnStart();
    }
};

} // namespace

// The pop-up scale grows with points, more slowly from 150 up, and is capped at 2.3. For example,
// 100 points give 0.9, 149 give 0.998, 150 give 1.075, and 3000 would give 2.5 but are capped to
// 2.3.
float AddedScoreScale(int points) {
    const float scale =
        points > 149 ? float(points) / 2000.0f + 1.0f : float(points) / 500.0f + 0.7f;
    return std::min(scale, 2.3f);
}

// Places slot index of count along the curve by arc length, with slot 0 at the start and slot
// count-1 at the end. A single slot sits at the curve's end. The second field returned is the
// index itself as a float.
MonsterSlot MonsterSlotAt(int index, int count) {
    // Arc length to every vertex.
    std::array<float, kSlotPath.size()> along{};
    // Cumulative lengths, with along[0] = 0 and along[17] the whole curve. For example, along[1] =
    // hypot(19, 13), about 23.0.
    for (std::size_t k = 1; k < kSlotPath.size(); ++k)
        along[k] = along[k - 1] + std::hypot(kSlotPath[k].x - kSlotPath[k - 1].x,
                                             kSlotPath[k].y - kSlotPath[k - 1].y);
    const float total = along.back();
    // With count 5, t is 0, 0.25, 0.5, 0.75 and 1 for the five slots. Indices outside 0 to count-1
    // are clamped to the ends.
    const float t = count > 1 ? std::clamp(float(index) / float(count - 1), 0.0f, 1.0f) : 1.0f;
    const float at = t * total;
    std::size_t k = 0;
    // Finds the segment that holds at. k stops at 16 so that k+1 stays inside the path even when
    // at equals the total.
    while (k + 2 < kSlotPath.size() && along[k + 1] < at)
        ++k;
    const float span = along[k + 1] - along[k];
    // Fraction along the segment; a zero-length segment gives 0 instead of a division by zero.
    const float f = span > 0 ? std::clamp((at - along[k]) / span, 0.0f, 1.0f) : 0.0f;
    const Vector2f p{kSlotPath[k].x + (kSlotPath[k + 1].x - kSlotPath[k].x) * f,
                     kSlotPath[k].y + (kSlotPath[k + 1].y - kSlotPath[k].y) * f};
    const Vector2f na = VertexNormal(k), nb = VertexNormal(k + 1);
    // Blends the two end-vertex normals by the same fraction, so the offset direction turns
    // smoothly between segments.
    const Vector2f n = Normalized({na.x + (nb.x - na.x) * f, na.y + (nb.y - na.y) * f});
    // Slots zig-zag across the curve. Because d is subtracted along the normal, even slots move 15
    // units against it and odd slots 10 units with it.
    const float d = index % 2 == 0 ? 15.0f : -10.0f;
    return {{p.x - n.x * d, p.y - n.y * d}, float(index)};
}

// Every node name this class looks up with Find, mana nodes included.
const std::vector<std::string>& GameHud::RequiredNodes() {
    static const std::vector<std::string> names{
        "score_label",  "added_score",   "BonusLabel",      "WinLabel",      "LoseLabel",
        "ShuffleLabel", "LogLabel",      "ManaBar",         "ManaBarSlider", "ManaBarBottle",
        "ManaLabel",    "ManaPointsBar", "ManaPointsLabel", "MonstersBar",   "Placeholder"};
    return names;
}

// The six nodes FindText requires to be Text nodes.
const std::vector<std::string>& GameHud::RequiredTexts() {
    static const std::vector<std::string> names{"score_label", "added_score", "BonusLabel",
                                                "LogLabel",    "ManaLabel",   "ManaPointsLabel"};
    return names;
}

Node& GameHud::Find(const char* name) const {
    // Throws when the node is absent, so a pointer stored from Find is never null.
    Node* node = root_->find_node(Atom(name), true);
    if (!node)
        throw kesto::Gluck(kWhere,
                           std::string("The game screen's scene has no node \"") + name + "\"");
    return *node;
}

Text& GameHud::FindText(const char* name) const {
    // A node that is found but is not a Text also throws.
    auto* text = dynamic_cast<Text*>(&Find(name));
    if (!text)
        throw kesto::Gluck(kWhere, std::string("The node \"") + name +
                                       "\" of the game screen is not a Text");
    return *text;
}

// field_ falls back to the screen root and animations_ to the shared player when the setup leaves
// them unset. has_mana_ is false only when the level energy is 0.
GameHud::GameHud(const HudSetup& setup, const LevelParameters& parameters)
    : setup_(setup), has_mana_(parameters.levelEnergy != 0), root_(setup.screenRoot),
      field_(setup.field ? setup.field : setup.screenRoot),
      animations_(setup.animations ? *setup.animations : game::AnimationPlayer::Instance()) {
    if (!root_)
        throw kesto::Gluck(kWhere, "The HUD needs the screen's scene");
    score_label_ = &FindText("score_label");
    added_score_ = &FindText("added_score");
    bonus_label_ = &FindText("BonusLabel");
    win_label_ = &Find("WinLabel");
    lose_label_ = &Find("LoseLabel");
    shuffle_label_ = &Find("ShuffleLabel");
    log_label_ = &FindText("LogLabel");
    mana_bar_ = &Find("ManaBar");
    // The added-score and bonus templates and the end labels start hidden; the steps that use them
    // show them.
    added_score_->set_visible(false);
    bonus_label_->set_visible(false);
    win_label_->set_visible(false);
    lose_label_->set_visible(false);
    score_label_->set_text(u"0");

    // Mana nodes are looked up only here, so a level without mana need not contain them. Every
    // mana method returns early when has_mana_ is false.
    if (has_mana_) {
        mana_slider_ = dynamic_cast<Sprite*>(&Find("ManaBarSlider"));
        if (!mana_slider_)
            throw kesto::Gluck(kWhere,
                               "The node \"ManaBarSlider\" of the game screen is not a Sprite");
        mana_bottle_ = &Find("ManaBarBottle");
        mana_label_ = &FindText("ManaLabel");
        mana_font_ = mana_label_->get_font();
        wallet_bar_ = &Find("ManaPointsBar");
        wallet_label_ = &FindText("ManaPointsLabel");
        mana_bar_->set_visible(true);
        // Without a player the wallet shows 0. The counter starts equal to what is shown, so a
        // later count begins from the right value.
        const int points = setup_.player ? setup_.player->ManaPoints() : 0;
        shown_wallet_ = float(points);
        ShowWallet(points);
        // Starts the bar empty, with the label "0/100" and the slider at x scale 0.
        RefreshMana(0);
    } else {
        mana_bar_->set_visible(false);
    }
    BuildMonstersBar(parameters.starCountGoal);
}

GameHud::~GameHud() {
    animations_.Stop(&shown_score_, kNumberGroup);
    animations_.Stop(&shown_mana_, kNumberGroup);
    animations_.Stop(&shown_wallet_, kNumberGroup);
}

// With a goal of 0 or less the bar is hidden and slots_ stays empty, so CollectMonster returns at
// once for every monster.
void GameHud::BuildMonstersBar(int goal) {
    Node& bar = Find("MonstersBar");
    Node& placeholder = Find("Placeholder");
    if (goal <= 0) {
        bar.set_visible(false);
        return;
    }
    bar.set_visible(true);
    Node* parent = placeholder.get_parent();
    const Vector3f origin = placeholder.get_position();
    // The placeholder itself is slot 0; goal-1 clones named Placeholder1, Placeholder2 and so on
    // join its parent.
    slots_.push_back(&placeholder);
    for (int i = 1; i < goal; ++i) {
        std::unique_ptr<Node> copy = placeholder.clone();
        copy->set_name(Atom("Placeholder" + std::to_string(i)));
        slots_.push_back(parent->add_child(std::move(copy)));
    }
    for (int i = 0; i < goal; ++i) {
        const MonsterSlot slot = MonsterSlotAt(i, goal);
        // Offsets are reference units with y down, so y is subtracted and both axes are scaled by
        // setup_.scale. For example, scale 2 and offset (10, 20) put a slot 20 right of and 40
        // below the placeholder's original position.
        slots_[std::size_t(i)]->set_position({origin.x + setup_.scale * slot.offset.x,
                                              origin.y - setup_.scale * slot.offset.y, origin.z});
        slots_[std::size_t(i)]->set_rotation({0, 0, slot.angle});
    }
}

std::u16string GameHud::Lookup(std::string_view key) const {
    // Without a text callback the key itself is shown, widened.
    if (setup_.text)
        return setup_.text(key);
    return Wide(std::string(key));
}

// ---- score and pop-ups ------------------------------------------------------------------------

void GameHud::SetScore(int score) {
    // The lambda captures the label pointer, not this, and each tick writes the counter rounded to
    // the nearest integer.
    Text* label = score_label_;
    animations_.Play(kNumberGroup,
                     std::make_unique<game::ValueAnimation>(
                         &shown_score_, kCountSeconds, float(score),
                         [label](float* v) { label->set_text(Number(int(std::lround(*v)))); }));
}

void GameHud::ShowAddedScore(Vector2f centroid, int points) {
    // The single added-score label is moved under the field on first use, so the field-space
    // centroid can be written straight into its position.
    if (added_score_->get_parent() != field_)
        added_score_->set_parent(field_, true);
    added_score_->set_text(u"+" + Number(points));
    added_score_->set_position({centroid.x, centroid.y, kPopupDepth});
    const float scale = AddedScoreScale(points);
    added_score_->set_scale({scale, scale, 1});
    added_score_->set_visible(true);
    // The same label is reused for every score, so this step is not given ownership of it.
    auto step = std::make_unique<game::ParallelAnimation>(added_score_);
    step->Add(std::make_unique<ShowAndPlay>(added_score_, "game/score_popup.anim"));
    step->Add(game::MoveAnimation::By(added_score_, kPopupSeconds, {0, kPopupRise, 0}));
    animations_.Play(kScoreGroup, std::move(step));
    if (setup_.effects)
        setup_.effects->Spawn("group_burst", *field_, {centroid.x, centroid.y, 5.0f});
}

Text* GameHud::CopyBonusLabel(Vector2f position, const std::u16string& text) {
    // Clones the bonus template onto the field. A clone that is not a Text is destroyed here, and
    // callers then skip their animation.
    std::unique_ptr<Node> copy = bonus_label_->clone();
    auto* label = dynamic_cast<Text*>(copy.get());
    if (!label)
        return nullptr;
    field_->add_child(std::move(copy));
    label->set_text(text);
    label->set_position({position.x, position.y, kPopupDepth});
    label->set_visible(true);
    return label;
}

void GameHud::ShowCombo(Vector2f position, int combo) {
    // For example, combo 3 shows "3x " followed by the looked-up "combo" text.
    Text* label = CopyBonusLabel(position, Number(combo) + u"x " + Lookup("combo"));
    if (!label)
        return;
    auto step = std::make_unique<game::ParallelAnimation>(label);
    step->Add(std::make_unique<game::ResourceAnimation>(label, "game/level_end.anim"));
    step->Add(game::MoveAnimation::By(label, kBonusSeconds, {0, kBonusRise, 0}));
    // The clone now belongs to the step, which holds it for as long as the animation runs.
    step->SetOwnsNode(true);
    animations_.Play(kScoreGroup, std::move(step));
}

void GameHud::ShowBonus(Vector2f position, int points) {
    // The template's own text is the prefix: a template text T and 50 points show T followed by
    // 50.
    Text* label = CopyBonusLabel(position, bonus_label_->get_text() + Number(points));
    if (!label)
        return;
    auto step = std::make_unique<game::ParallelAnimation>(label);
    step->Add(std::make_unique<game::ResourceAnimation>(label, "game/level_end.anim"));
    step->Add(game::MoveAnimation::By(label, kBonusSeconds, {0, kBonusRise, 0}));
    step->SetOwnsNode(true);
    // Bonus pop-ups use their own group, apart from the score, combo and label pop-ups.
    animations_.Play(kBonusGroup, std::move(step));
}

void GameHud::ShowLabel(Vector2f position, std::string_view textKey) {
    Text* label = CopyBonusLabel(position, Lookup(textKey));
    if (!label)
        return;
    auto step = std::make_unique<game::ParallelAnimation>(label);
    step->Add(std::make_unique<game::ResourceAnimation>(label, "game/score_popup.anim"));
    step->Add(game::MoveAnimation::By(label, kPopupSeconds, {0, kPopupRise, 0}));
    step->SetOwnsNode(true);
    animations_.Play(kScoreGroup, std::move(step));
}

std::unique_ptr<game::BaseAnimation> GameHud::EndLabelStep(bool won) {
    // The step is returned rather than played, so the caller decides when and in which sequence
    // the end label appears.
    Node* label = won ? win_label_ : lose_label_;
    return std::make_unique<ShowAndPlay>(label, "game/level_end.anim");
}

void GameHud::ClearLog() {
    log_label_->set_text(u"");
}

// ---- mana -------------------------------------------------------------------------------------

void GameHud::WriteMana(float value) {
    if (!has_mana_)
        return;
    // Clamped to 0 to 100 for display. For example, 57.6 writes "57/100" and sets the slider's x
    // scale to 0.576.
    const float shown = std::clamp(value, 0.0f, 100.0f);
    mana_label_->set_text(Number(int(shown)) + u"/100");
    mana_slider_->set_scale({shown / 100.0f, 1, 1});
}

void GameHud::RefreshMana(float mana) {
    if (!has_mana_)
        return;
    // Any running mana count is stopped first, so it cannot write over the value set here.
    animations_.Stop(&shown_mana_, kNumberGroup);
    shown_mana_ = std::min(mana, 100.0f);
    WriteMana(shown_mana_);
}

void GameHud::SetMana(float mana) {
    if (!has_mana_)
        return;
    // Values above 100 are capped. Only a drop below the shown value flashes the slider; a rise
    // just counts up.
    const float value = std::min(mana, 100.0f);
    if (value < shown_mana_)
        animations_.Play(kHighlightGroup, std::make_unique<game::ResourceAnimation>(
                                              mana_slider_, "game/mana_highlight.anim"));
    animations_.Play(kNumberGroup,
                     std::make_unique<game::ValueAnimation>(&shown_mana_, kCountSeconds, value,
                                                            [this](float* v) { WriteMana(*v); }));
}

void GameHud::SetManaDanger(bool danger) {
    // A repeated call with the same state does nothing, so the looped animations are started only
    // once per change.
    if (!has_mana_ || danger == danger_)
        return;
    danger_ = danger;
    if (danger) {
        mana_slider_->set_frame(Atom("mana_fill_danger"));
        auto fill =
            std::make_unique<game::ResourceAnimation>(mana_slider_, "game/mana_danger.anim");
        fill->SetLooped(true);
        animations_.Play(kDangerGroup, std::move(fill));
        auto label =
            std::make_unique<game::ResourceAnimation>(mana_label_, "game/mana_label_danger.anim");
        label->SetLooped(true);
        animations_.Play(kLabelDangerGroup, std::move(label));
        // The font saved in the constructor is what the plain state restores.
        mana_label_->set_font(kesto::FilesystemString("data/hud/mana_danger.symdict"));
    } else {
        // Each value the danger look changes is written back explicitly once its loops are
        // stopped.
        animations_.Stop(mana_slider_, kDangerGroup);
        animations_.Stop(mana_label_, kLabelDangerGroup);
        mana_slider_->set_frame(Atom("mana_fill"));
        mana_slider_->set_transparency(0);
        mana_slider_->set_color({1, 1, 1});
        mana_label_->set_font(mana_font_);
        mana_label_->set_transparency(0);
        mana_label_->set_scale({1, 1, 1});
    }
}

void GameHud::ShowWallet(int points) {
    if (!has_mana_)
        return;
    // From the endless threshold up, the label shows "8" turned by kEndlessTurn and stretched in y
    // instead of the number.
    if (points >= PlayerProgress::kEndlessManaPoints) {
        wallet_label_->set_text(u"8");
        wallet_label_->set_rotation({0, 0, kEndlessTurn});
        wallet_label_->set_scale({1, 1.35f, 1});
    } else {
        wallet_label_->set_text(Number(points));
        wallet_label_->set_rotation({0, 0, 0});
        wallet_label_->set_scale({1, 1, 1});
    }
    // The bar's x scale follows the text width as width / (25 * scale) + 0.5. For example, text 50
    // units wide at scale 1 gives 2.5.
    const float width = wallet_label_->get_text_rect().width;
    const Vector3f bar = wallet_bar_->get_scale();
    wallet_bar_->set_scale({width / (25.0f * setup_.scale) + 0.5f, bar.y, bar.z});
}

void GameHud::AnimateWallet(int from, int to) {
    if (!has_mana_)
        return;
    // The counter is reset to from first, so the count starts there whatever was shown before.
    shown_wallet_ = float(from);
    animations_.Play(kNumberGroup, std::make_unique<game::ValueAnimation>(
                                       &shown_wallet_, kCountSeconds, float(to),
                                       [this](float* v) { ShowWallet(int(std::lround(*v))); }));
}

void GameHud::FlyBottle(Vector2f from) {
    if (!has_mana_)
        return;
    // A copy of the bar's bottle starts at from on the field and flies to the bar's bottle.
    std::unique_ptr<Node> copy = mana_bottle_->clone();
    Node* flying = field_->add_child(std::move(copy));
    flying->set_position({from.x, from.y, kPopupDepth});
    // Where the bar's bottle is, in the field's units.
    const kesto::Matrix4 to_field = field_->compute_world_matrix().inverse();
    const Vector3f target =
        to_field.transform_point(mana_bottle_->compute_world_matrix().transform_point({0, 0, 0}));
    auto step = std::make_unique<game::ParallelAnimation>(flying);
    step->Add(std::make_unique<game::ResourceAnimation>(flying, "game/bottle.anim"));
    auto move = std::make_unique<game::MoveAnimation>(flying, kBottleSeconds,
                                                      Vector3f{target.x, target.y, kPopupDepth});
    move->SetCurve(std::make_unique<game::SineIn>());
    step->Add(std::move(move));
    step->SetOwnsNode(true);
    animations_.Play(kBottleGroup, std::move(step));
    animations_.Play(kHighlightGroup, std::make_unique<game::ResourceAnimation>(
                                          mana_bottle_, "monsters/monster_highlight.anim"));
}

void GameHud::HighlightBottle() {
    if (has_mana_)
        animations_.Play(kHighlightGroup, std::make_unique<game::ResourceAnimation>(
                                              mana_bottle_, "monsters/monster_highlight.anim"));
}

// ---- monsters bar -----------------------------------------------------------------------------

void GameHud::CollectMonster(int, Node* sprite) {
    // collected_ grows on every call, even when the call returns early, so each call uses up the
    // next slot in order.
    const int index = collected_++;
    if (index >= int(slots_.size()) || !sprite)
        return;
    Node* slot = slots_[std::size_t(index)];
    // Kept where it is on the screen, so it travels to its slot.
    sprite->set_parent(slot, false);
    auto step = std::make_unique<game::ParallelAnimation>(sprite);
    auto move =
        std::make_unique<game::MoveAnimation>(sprite, kCollectSeconds, Vector3f{0, 0, -0.5f});
    move->SetCurve(std::make_unique<game::SineOut>());
    step->Add(std::move(move));
    step->Add(std::make_unique<game::ResourceAnimation>(sprite, "monsters/monster_reduce.anim"));
    animations_.Play(kCollectGroup, std::move(step));
    animations_.Play(kHighlightGroup, std::make_unique<game::ResourceAnimation>(
                                          slot, "monsters/monster_highlight.anim"));
    // The burst is attached to the slot rather than to the sprite.
    if (setup_.effects)
        setup_.effects->Spawn("monster_highlight", *slot, {0, 0, -1.0f});
}

// ---- reading back -----------------------------------------------------------------------------

std::u16string GameHud::ScoreText() const {
    return score_label_->get_text();
}
std::u16string GameHud::ManaText() const {
    // Empty when the mana label was never looked up.
    return mana_label_ ? mana_label_->get_text() : u"";
}
std::u16string GameHud::WalletText() const {
    return wallet_label_ ? wallet_label_->get_text() : u"";
}

} // namespace tarbell
