#pragma once
// The HUD of a running level: score, mana bar with its red zone, the wallet
// of mana points, the monsters bar, and the texts that pop up over the
// field (points of a removed group, combos, bonuses).
//
// It lays out nothing itself: every element is a named node of the game
// screen's scene, found by name when the HUD is built. The HUD sets texts,
// scales and visibility and starts animations on the level's player:
//   "score_label"   Text, the score counting up in 0.5 s;
//   "added_score"   Text "+%i", shown where a group was removed;
//   "BonusLabel"    Text template, copied for combos and bonuses;
//   "WinLabel", "LoseLabel"  shown by the end of the level;
//   "ShuffleLabel", "LogLabel" (Text, cleared);
//   "ManaBar" with "ManaBarSlider" (the fill, scaled in x: anchor it at its
//   left edge), "ManaBarBottle", "ManaLabel" (Text "%d/100"),
//   "ManaPointsBar" (scaled in x to the wallet label) and "ManaPointsLabel";
//   "MonstersBar" with "Placeholder", the first slot, copied once per
//   further monster of the goal and laid along a curve.
// RequiredNodes() lists them; the game screen refuses a scene without one.
//
// Pop-ups take field positions: they are placed under the field node,
// whose units are the level's.
//
// Main thread only. Built by the level's Attach through the host and
// destroyed with the level.

#include "kesto/math.h"
#include "kesto/resource/filesystem_string.h"
#include "level/level_services.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::lib3d::node {
class Node;
class Sprite;
class Text;
} // namespace kesto::lib3d::node

namespace tarbell {
struct LevelParameters;
}

namespace tarbell {

class ParticleEffects;
class PlayerProgress;

// The scale of the "+points" pop-up: larger for larger removals, at most
// 2.3.
float AddedScoreScale(int points);

// Where slot index of count lies on the monsters bar's curve: the offset
// from the placeholder in reference units (x right, y down) and the turn in
// radians.
struct MonsterSlot {
    kesto::Vector2f offset;
    float angle = 0;
};
MonsterSlot MonsterSlotAt(int index, int count);

struct HudSetup {
    kesto::lib3d::node::Node* screenRoot = nullptr; // where the named nodes are
    kesto::lib3d::node::Node* field = nullptr;      // pop-ups go here (field units)
    game::AnimationPlayer* animations = nullptr;
    PlayerProgress* player = nullptr;   // the wallet shown; null shows 0
    ParticleEffects* effects = nullptr; // null spawns none
    float scale = 1.0f;                 // the field's scale (width / 960)
    // Localized text of a strings key.
    std::function<std::u16string(std::string_view key)> text;
};

class GameHud : public LevelHud {
public:
    static constexpr float kCountSeconds = 0.5f;
    static constexpr float kDangerMana = 15.0f;

    // Every node the HUD needs under the screen root.
    static const std::vector<std::string>& RequiredNodes();
    // Of those, the ones that must be text nodes.
    static const std::vector<std::string>& RequiredTexts();

    // Throws Gluck("tarbell::GameHud::GameHud", ...) naming a missing node.
    GameHud(const HudSetup& setup, const LevelParameters& parameters);
    ~GameHud() override;

    void SetScore(int score) override;
    void SetMana(float mana) override;
    void SetManaDanger(bool danger) override;
    void ShowAddedScore(kesto::Vector2f centroid, int points) override;
    void ShowCombo(kesto::Vector2f position, int combo) override;
    void ShowBonus(kesto::Vector2f position, int points) override;
    void ShowLabel(kesto::Vector2f position, std::string_view textKey) override;
    void FlyBottle(kesto::Vector2f from) override;
    std::unique_ptr<game::BaseAnimation> EndLabelStep(bool won) override;
    void AnimateWallet(int from, int to) override;
    void ClearLog() override;
    void CollectMonster(int colour, kesto::lib3d::node::Node* sprite) override;
    int CollectedMonsters() const override { return collected_; }

    // The wallet label shows points now (the infinity sign from 100000).
    void ShowWallet(int points);
    // The bar's bottle glows (mana bought with the mana button).
    void HighlightBottle();
    // Shows the mana at once, without counting.
    void RefreshMana(float mana);

    // What is shown, for tests and tools.
    std::u16string ScoreText() const;
    std::u16string ManaText() const;
    std::u16string WalletText() const;
    bool InDanger() const { return danger_; }
    float ShownMana() const { return shown_mana_; }
    int SlotCount() const { return int(slots_.size()); }
    kesto::lib3d::node::Node* Slot(int index) const { return slots_.at(std::size_t(index)); }

private:
    kesto::lib3d::node::Node& Find(const char* name) const;
    kesto::lib3d::node::Text& FindText(const char* name) const;
    // A copy of "BonusLabel" under the field at a position, with a text.
    kesto::lib3d::node::Text* CopyBonusLabel(kesto::Vector2f position, const std::u16string& text);
    std::u16string Lookup(std::string_view key) const;
    void WriteMana(float value);
    void BuildMonstersBar(int goal);

    HudSetup setup_;
    bool has_mana_ = false;
    kesto::lib3d::node::Node* root_;
    kesto::lib3d::node::Node* field_;
    game::AnimationPlayer& animations_;
    kesto::lib3d::node::Text* score_label_ = nullptr;
    kesto::lib3d::node::Text* added_score_ = nullptr;
    kesto::lib3d::node::Text* bonus_label_ = nullptr;
    kesto::lib3d::node::Node* win_label_ = nullptr;
    kesto::lib3d::node::Node* lose_label_ = nullptr;
    kesto::lib3d::node::Node* shuffle_label_ = nullptr;
    kesto::lib3d::node::Text* log_label_ = nullptr;
    kesto::lib3d::node::Node* mana_bar_ = nullptr;
    kesto::lib3d::node::Sprite* mana_slider_ = nullptr;
    kesto::lib3d::node::Node* mana_bottle_ = nullptr;
    kesto::lib3d::node::Text* mana_label_ = nullptr;
    kesto::FilesystemString mana_font_; // the label's own, outside the red zone
    kesto::lib3d::node::Node* wallet_bar_ = nullptr;
    kesto::lib3d::node::Text* wallet_label_ = nullptr;
    std::vector<kesto::lib3d::node::Node*> slots_;
    float shown_score_ = 0;
    float shown_mana_ = 0;
    float shown_wallet_ = 0;
    bool danger_ = false;
    int collected_ = 0;
};

} // namespace tarbell
