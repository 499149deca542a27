/*
 * Builds the on-screen notice for one unlocked rule and plays it on an animation player. Show
 * loads the notice scene under the parent, fills its label and picture from the rule, and counts
 * it in the shared stack. If another notice is already under the parent, the new one is hidden and
 * waits behind it through WaitForTurn. The sequence then fades the notice in, holds it, fades it
 * out, lowers the count and detaches the node. Install routes every collection's popup hook to
 * Show on the shared player.
 */
#include "achievements/achievement_popup.h"

#include "achievements/achievement_collection.h"
#include "game/animation/animation_player.h"
#include "game/animation/base_animation.h"
#include "game/animation/group_animation.h"
#include "kesto/animate/soul.h"
#include "kesto/animate/target.h"
#include "kesto/atom.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/resource/filesystem_string.h"

#include <limits>

namespace tarbell {

namespace achievement_popup {

using kesto::lib3d::node::Node;

namespace {

// Holds a queued notice back until the one ahead of it has gone (finished
// and left the scene, or destroyed with its parent).
class WaitForTurn : public game::NodeAnimation {
public:
    WaitForTurn(Node* popup, Node* ahead)
        : game::NodeAnimation(popup, std::numeric_limits<float>::max()), ahead_(ahead) {}
    bool IsFinished() const override {
        const Node* ahead = ahead_.get();
        // The reference can come back null, which counts as the notice ahead having gone, just as
        // a missing parent does once its own finished callback has detached it.
        return game::NodeAnimation::IsFinished() || !ahead || !ahead->get_parent();
    }

private:
    kesto::animate::TargetRef<Node> ahead_;
};

// The newest notice under parent other than popup, or null.
Node* NoticeAhead(Node& parent, const Node* popup) {
    const kesto::Atom name("Achievement");
    const auto& children = parent.children();
    // Walking the children backwards finds the newest notice, so each new notice queues behind the
    // last one, not the first. The new popup is already a child here, hence the exclusion.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (it->get() != popup && (*it)->get_name() == name)
            return it->get();
    return nullptr;
}

// Clears visibility on the whole subtree, so no child of a waiting notice shows before its turn.
void Hide(Node& node) {
    node.set_visible(false);
    for (const auto& child : node.children())
        Hide(*child);
}

} // namespace

Node* Show(Node& parent, const AchievementBase& rule, std::shared_ptr<int> stack,
           game::AnimationPlayer& player) {
    // The node is named "Achievement", which is the name NoticeAhead looks for when later notices
    // arrive.
    Node* popup = kesto::lib3d::node::create_from_resource(kesto::Atom("Achievement"), &parent,
                                                           kesto::FilesystemString(kScene));
    if (auto* label =
            dynamic_cast<kesto::lib3d::node::Text*>(popup->find_node(kesto::Atom("Label"), true)))
        label->set_text(rule.title);
    if (auto* picture = dynamic_cast<kesto::lib3d::node::Sprite*>(
            popup->find_node(kesto::Atom("Picture"), true))) {
        const kesto::FilesystemString file(std::string(kPictureFolder) + rule.texture);
        // An empty frame means texture is a picture file of its own; otherwise texture is an atlas
        // and frame picks the picture in it.
        if (rule.frame.empty()) {
            picture->set_src(file);
        } else {
            picture->set_atlas(file);
            picture->set_frame(kesto::Atom(rule.frame));
        }
    }
    // A null stack is allowed; such a notice is simply not counted.
    if (stack)
        ++*stack;

    auto sequence = std::make_unique<game::SequenceAnimation>();
    if (Node* ahead = NoticeAhead(parent, popup)) {
        Hide(*popup);
        sequence->Append(std::make_unique<WaitForTurn>(popup, ahead));
    }
    sequence->Append(std::make_unique<game::FadeAnimation>(popup, kFadeIn, false));
    sequence->Append(std::make_unique<game::WaitAnimation>(kStay));
    sequence->Append(std::make_unique<game::FadeAnimation>(popup, kFadeOut, true));
    kesto::animate::TargetRef<Node> weak(popup);
    // The stack is captured by value, so the count outlives the collection's reset of it. The weak
    // reference lets the callback skip a notice already destroyed with its parent.
    sequence->SetFinishedCallback([stack, weak](game::BaseAnimation&) mutable {
        if (stack)
            --*stack;
        if (Node* node = weak.get())
            kesto::animate::Soul::delete_later(node->detach());
    });
    player.Play(kAnimationGroup, std::move(sequence));
    return popup;
}

void Install() {
    AchievementCollection::SetPopupHook(
        [](Node& parent, const AchievementBase& rule, std::shared_ptr<int> stack) {
            Show(parent, rule, std::move(stack), game::AnimationPlayer::Instance());
        });
}

} // namespace achievement_popup

} // namespace tarbell
