#include "achievements/achievement_popup.h"

#include "achievements/achievement_collection.h"
#include "game/animation/animation_player.h"
#include "game/animation/base_animation.h"
#include "game/animation/group_animation.h"
#include "gameplay/field_metrics.h"
#include "kesto/animate/soul.h"
#include "kesto/animate/target.h"
#include "kesto/atom.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/resource/filesystem_string.h"

namespace tarbell {

namespace achievement_popup {

using kesto::lib3d::node::Node;

Node* Show(Node& parent, const AchievementBase& rule, std::shared_ptr<int> stack, float fieldScale,
           game::AnimationPlayer& player) {
    Node* popup = kesto::lib3d::node::create_from_resource(kesto::Atom("Achievement"), &parent,
                                                           kesto::FilesystemString(kScene));
    if (auto* label =
            dynamic_cast<kesto::lib3d::node::Text*>(popup->find_node(kesto::Atom("Label"), true)))
        label->set_text(rule.title);
    if (auto* picture = dynamic_cast<kesto::lib3d::node::Sprite*>(
            popup->find_node(kesto::Atom("Picture"), true))) {
        const kesto::FilesystemString file(std::string(kPictureFolder) + rule.texture);
        if (rule.frame.empty()) {
            picture->set_src(file);
        } else {
            picture->set_atlas(file);
            picture->set_frame(kesto::Atom(rule.frame));
        }
    }
    if (stack && ++*stack > 1) {
        kesto::Vector3f position = popup->get_position();
        position.y -= static_cast<float>(*stack - 1) * kStackStep * fieldScale;
        popup->set_position(position);
    }

    auto sequence = std::make_unique<game::SequenceAnimation>(
        std::make_unique<game::FadeAnimation>(popup, kFadeIn, false),
        std::make_unique<game::WaitAnimation>(kStay),
        std::make_unique<game::FadeAnimation>(popup, kFadeOut, true));
    kesto::animate::TargetRef<Node> weak(popup);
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
            Show(parent, rule, std::move(stack), FieldMetrics::Instance().scale,
                 game::AnimationPlayer::Instance());
        });
}

} // namespace achievement_popup

} // namespace tarbell
