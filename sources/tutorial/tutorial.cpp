/*
 * Runs one tutorial, an ordered list of hints. Each hint is a scene created under the parent node
 * and hidden at first, with optional show and hide triggers. position_ marks the current hint.
 * Offer shows that hint when a pending one's show trigger matches; once its minimum time has
 * passed and its hide trigger matches, it moves on, cross-fading when the next hint's show trigger
 * matches the same event. clock_ and shownAt measure the minimum time, clickable_ is the hint a
 * click may hide, and showing_ tells whether a hint is up.
 */
#include "tutorial/tutorial.h"

#include "game/animation/animation_player.h"
#include "game/text_service.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/logs/log.h"
#include "tutorial/tutorial_nodes.h"

#include <functional>

namespace tarbell {

namespace {

using kesto::lib3d::node::Node;

// Visits a node before its children, depth first, so every TutorialNode anywhere in the scene tree
// is reached.
void ForEachBox(Node& node, const std::function<void(TutorialNode&)>& visit) {
    if (auto* box = dynamic_cast<TutorialNode*>(&node))
        visit(*box);
    for (const auto& child : node.children())
        ForEachBox(*child, visit);
}

} // namespace

std::unique_ptr<Tutorial> Tutorial::Load(const kesto::FilesystemString& file, Node& parent,
                                         TutorialContext context) {
    std::optional<TutorialDef> def = ReadTutorial(file);
    if (!def)
        return nullptr;
    return std::make_unique<Tutorial>(*def, parent, std::move(context));
}

Tutorial::Tutorial(const TutorialDef& def, Node& parent, TutorialContext context)
    : context_(std::move(context)) {
    hints_.reserve(def.hints.size());
    try {
        for (const HintDef& hintDef : def.hints) {
            Hint hint;
            Node* scene = kesto::lib3d::node::create_from_resource(
                kesto::Atom("TutorialHint"), &parent, kesto::FilesystemString(hintDef.scene));
            hint.scene.reset(scene);
            // Scenes start hidden; only a fade or a fast transition makes them visible.
            scene->set_visible(false);
            if (context_.texts)
                game::ApplyTextIds(*scene, *context_.texts);
            // Boxes are laid out after the text ids are applied, so they fit the shown text; Show
            // lays them out again.
            ForEachBox(*scene, [](TutorialNode& box) { box.Layout(); });
            if (hintDef.show)
                hint.show.emplace(*hintDef.show);
            if (hintDef.hide)
                hint.hide.emplace(*hintDef.hide);
            hint.file = hintDef.scene;
            hint.fastAppear = hintDef.fastAppear;
            hint.minimumTime = hintDef.minimumTime;
            hint.disableOnEndlessMana = hintDef.disableOnEndlessMana;
            hint.disableGameActions = hintDef.disableGameActions;
            hints_.push_back(std::move(hint));
        }
    } catch (...) {
        // A scene that fails leaves none of this tutorial's scenes behind.
        for (Hint& hint : hints_)
            delete hint.scene.get();
        throw;
    }
    // A tutorial with no hints is finished at once, so the slot does not report it as running.
    finished_ = hints_.empty();
}

Tutorial::~Tutorial() {
    // Fades still running on a scene end with it: the player holds its
    // targets weakly.
    for (Hint& hint : hints_)
        delete hint.scene.get();
}

game::AnimationPlayer& Tutorial::Animations() const {
    // Without an injected player the process-wide one runs the fades.
    return context_.animations ? *context_.animations : game::AnimationPlayer::Instance();
}

bool Tutorial::BlocksGameActions() const {
    // Blocks game actions only while the current hint is actually up, not while it waits for its
    // show trigger.
    return showing_ && position_ < hints_.size() && hints_[position_].disableGameActions &&
           !hints_[position_].pending;
}

void Tutorial::OnLevelEvent(const TutorialEvent& event) {
    // Level events respect the hint's minimum time; named events pass false and can hide a hint
    // before it.
    Offer([&event](Trigger& trigger) { return trigger.Matches(event); }, true);
}

void Tutorial::OnNamedEvent(std::string_view name) {
    const kesto::Atom word(name);
    Offer([word](Trigger& trigger) { return trigger.Name() == word; }, false);
}

void Tutorial::Offer(const Match& match, bool keepMinimumTime) {
    // Every event after the last hint only confirms that the tutorial is finished.
    if (position_ >= hints_.size()) {
        finished_ = true;
        return;
    }
    Hint& current = hints_[position_];
    if (current.show && current.pending && match(*current.show)) {
        Show(current, true);
        return;
    }
    // With minimumTime 3, a hint shown at clock 10 ignores level events that arrive at clock 12.
    if (keepMinimumTime && clock_ - current.shownAt < static_cast<float>(current.minimumTime))
        return;
    // A hide trigger is offered events only while its hint is up, so that
    // AfterStepsCount counts from the moment the hint appeared.
    if (!current.hide || current.pending || !match(*current.hide))
        return;
    ++position_;
    if (position_ >= hints_.size())
        finished_ = true;
    if (!finished_) {
        Hint& next = hints_[position_];
        // The same event is offered to the next hint's show trigger; a match swaps hints directly,
        // otherwise the next hint waits, pending, for a later event.
        if (next.show && match(*next.show)) {
            Transition(current, next);
            return;
        }
    }
    Hide(current);
}

void Tutorial::Show(Hint& hint, bool animated) {
    Node* scene = hint.scene.get();
    // A hint skipped for endless mana is passed over without being shown; the hint after it waits
    // for its own trigger.
    if (hint.disableOnEndlessMana && context_.endlessMana && context_.endlessMana()) {
        if (scene)
            scene->set_visible(false);
        if (++position_ >= hints_.size())
            finished_ = true;
        return;
    }
    if (animated)
        Fade(hint, kShowHintGroup, false);
    hint.pending = false;
    hint.shownAt = clock_;
    showing_ = true;
    kesto::logs::log_if_exists("Tutorial: hint \"" + hint.file + "\" shown\n");
    if (scene)
        ForEachBox(*scene, [](TutorialNode& box) { box.Layout(); });
    // The hint just shown becomes the one ClickAt tests.
    clickable_ = &hint;
}

void Tutorial::Hide(Hint& hint) {
    Node* scene = hint.scene.get();
    if (scene && scene->is_visible()) {
        // Already going (a click hid it): restarting would flash it back.
        if (!Animations().IsPlaying(scene, kHideHintGroup))
            Fade(hint, kHideHintGroup, true);
    } else if (scene) // a fade-in that has not begun must not bring it up later
        for (const char* group : {kShowHintGroup, kSwapHintGroup})
            Animations().Stop(scene, group);
    if (clickable_ == &hint)
        clickable_ = nullptr;
    if (showing_)
        kesto::logs::log_if_exists("Tutorial: hint \"" + hint.file + "\" hidden\n");
    showing_ = false;
}

void Tutorial::Transition(Hint& from, Hint& to) {
    Node* fromScene = from.scene.get();
    // Uses the same skip test as Show, so a hint that will be skipped is not cross-faded in.
    const bool skipped = to.disableOnEndlessMana && context_.endlessMana && context_.endlessMana();
    // A hint the player already clicked away (gone or going), or one
    // followed by a hint that will not show, has nothing to cross-fade with.
    if (skipped || !fromScene || !fromScene->is_visible() ||
        Animations().IsPlaying(fromScene, kHideHintGroup)) {
        Hide(from);
        Show(to, true);
        return;
    }
    // fastAppear swaps the scenes instantly and stops any fade still running on the old one.
    if (to.fastAppear) {
        for (const char* group : {kShowHintGroup, kHideHintGroup, kSwapHintGroup})
            Animations().Stop(fromScene, group);
        fromScene->set_visible(false);
        if (Node* toScene = to.scene.get())
            toScene->set_visible(true);
    } else {
        Fade(from, kSwapHintGroup, true);
        Fade(to, kSwapHintGroup, false);
    }
    if (clickable_ == &from)
        clickable_ = nullptr;
    // Not animated, because the fades or the visibility change above already bring the scene in;
    // Show may still skip it.
    Show(to, false);
}

void Tutorial::Fade(Hint& hint, const char* group, bool out) {
    Node* scene = hint.scene.get();
    if (!scene)
        return;
    // All three groups are stopped first, so at most one fade runs on a scene and the newest
    // replaces the rest.
    for (const char* other : {kShowHintGroup, kHideHintGroup, kSwapHintGroup})
        Animations().Stop(scene, other);
    Animations().Play(group, std::make_unique<game::FadeAnimation>(scene, kHintFadeSeconds, out));
}

void Tutorial::Finish() {
    // A pending hint is not up, so there is nothing to hide.
    if (position_ < hints_.size() && !hints_[position_].pending)
        Hide(hints_[position_]);
    position_ = hints_.size();
    finished_ = true;
    showing_ = false;
    clickable_ = nullptr;
}

bool Tutorial::ClickAt(kesto::Vector2f world) {
    if (!clickable_)
        return false;
    Node* scene = clickable_->scene.get();
    if (!scene || !scene->is_visible())
        return false;
    bool hit = false;
    // A click inside any box hides the hint, but position_ does not move: the hint stays current
    // until its hide trigger matches.
    ForEachBox(*scene, [&](TutorialNode& box) { hit = hit || box.WorldBox().contains(world); });
    if (hit)
        Hide(*clickable_);
    return hit;
}

} // namespace tarbell
