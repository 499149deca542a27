#pragma once
// A tutorial: an ordered list of hints shown over a running level.
//
// Each hint is a small scene (a framed text, often with a spotlight) loaded
// under the parent node given to Load, invisible until its show trigger
// fires. The level offers its events (OnLevelEvent) and the game sends
// names (OnNamedEvent); the current hint appears, stays at least its
// minimum time, and goes when its hide trigger fires, when the player clicks
// on it, or when the tutorial is finished. Hints only move forward: pending,
// shown, hidden; the position only advances, and once past the last hint
// the tutorial is finished for good.
//
// Ownership: the tutorial owns its hints' scene nodes and deletes them when
// it goes, so it must go before the parent node does. Fades run on the
// animation player given in the context, which whoever owns the frame
// advances. Time arrives through Update(dt). Main thread only.

#include "kesto/animate/target.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/math.h"
#include "kesto/resource/filesystem_string.h"
#include "tutorial/trigger.h"
#include "tutorial/tutorial_file.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace game {
class AnimationPlayer;
}
namespace game {
class TextService;
}

namespace tarbell {

struct TutorialContext {
    game::AnimationPlayer* animations = nullptr; // null: AnimationPlayer::Instance()
    const game::TextService* texts = nullptr; // fills in TextIds; null keeps the texts written
    std::function<bool()> endlessMana;        // the player owns endless mana; empty: never
};

// Animation group names the hint scenes play under.
inline constexpr const char* kShowHintGroup = "ShowTutorialHint";
inline constexpr const char* kHideHintGroup = "HideTutorialHint";
inline constexpr const char* kSwapHintGroup = "ShowHintAndHidePrevious";
inline constexpr float kHintFadeSeconds = 0.5f;

class Tutorial {
public:
    using Node = kesto::lib3d::node::Node;

    // The tutorial of that file, or null when the file does not exist. A
    // broken file or hint scene throws GluckBadResource naming it.
    static std::unique_ptr<Tutorial> Load(const kesto::FilesystemString& file, Node& parent,
                                          TutorialContext context);
    Tutorial(const TutorialDef& def, Node& parent, TutorialContext context);
    ~Tutorial();
    Tutorial(const Tutorial&) = delete;
    Tutorial& operator=(const Tutorial&) = delete;

    void OnLevelEvent(const TutorialEvent& event);
    // A name sent by the game: triggers fire when their word is that name;
    // the minimum time does not hold here.
    void OnNamedEvent(std::string_view name);
    // Hides the current hint and finishes the tutorial.
    void Finish();
    void Update(float dt) { clock_ += dt; }
    // A click at a point in world units: when it falls on the shown hint's
    // box the hint goes and the click is taken (true).
    bool ClickAt(kesto::Vector2f world);

    bool IsFinished() const { return finished_; }
    bool IsShowing() const { return showing_; }
    // A shown hint takes the field's clicks for itself.
    bool BlocksGameActions() const;
    float Clock() const { return clock_; }
    std::size_t Position() const { return position_; }
    std::size_t HintCount() const { return hints_.size(); }
    // Null once the scene has gone with its parent.
    Node* HintScene(std::size_t index) const { return hints_[index].scene.get(); }

    // Set on the tutorial shown while mana is in danger: it finishes when
    // the mana leaves the danger zone.
    bool manaDanger = false;

private:
    struct Hint {
        kesto::animate::TargetRef<Node> scene; // owned here unless the parent went first
        std::string file;                      // the scene file, named in the log
        std::optional<Trigger> show, hide;
        bool pending = true;
        float shownAt = 0;
        bool fastAppear = false;
        int minimumTime = 0;
        bool disableOnEndlessMana = false;
        bool disableGameActions = false;
    };
    using Match = std::function<bool(Trigger&)>;

    void Offer(const Match& match, bool keepMinimumTime);
    void Show(Hint& hint, bool animated);
    void Hide(Hint& hint);
    void Transition(Hint& from, Hint& to);
    void Fade(Hint& hint, const char* group, bool out);
    game::AnimationPlayer& Animations() const;

    TutorialContext context_;
    std::vector<Hint> hints_;
    std::size_t position_ = 0;
    bool finished_ = false;
    float clock_ = 0;
    bool showing_ = false;
    // The hint a click on its box hides; null when none is shown.
    Hint* clickable_ = nullptr;
};

} // namespace tarbell
