#pragma once
// The score and the mana of a running level: the points a group is worth,
// the reserve of mana with its red zone, and the mana button.
//
// Observers of the score and the mana (the HUD) are bound by the level
// when it is attached. What ends the level is answered, not done: the
// calls that can empty the reserve return true when they did, and the
// level then loses.

#include "level/observable.h"

#include <vector>

namespace tarbell {

class LevelContext;
class LevelTutorial;
class Shape;
struct ClickStatistics;

// The points a mana button press buys from a wallet of mana points, with
// mana as it is now: 15 at a time (less when the wallet holds less), and
// never more than fills the reserve.
int ManaButtonAmount(int wallet, float mana);

class Scoring {
public:
    explicit Scoring(LevelContext& level) : level_(level) {}
    Scoring(const Scoring&) = delete;
    Scoring& operator=(const Scoring&) = delete;

    Observable<int>& Score() { return score_; }
    const Observable<int>& Score() const { return score_; }
    Observable<float>& Mana() { return mana_; }
    const Observable<float>& Mana() const { return mana_; }

    void AddPoints(int points);
    // The points a group scores now: by its size, its monsters (none once
    // the level has ended) and the combo of the click being made.
    int Points(const std::vector<Shape*>& group, const ClickStatistics& clicks) const;

    // Adds delta to the reserve, kept within 0-100; nothing in a level
    // without mana, and no loss with endless mana. True when the reserve
    // ran empty.
    bool AddMana(float delta);
    // The price of a click that removed no monster (less in the red zone).
    bool SpendTapMana();
    // The mana button: pays amount from the player's wallet (unless mana
    // is endless) and adds it to the reserve.
    bool UseManaPoints(int amount);
    // Shows the reserve and switches the red zone's effects when it enters
    // or leaves it; tutorial (may be null) hears when the danger is over.
    void ShowMana(float mana, LevelTutorial* tutorial);

private:
    LevelContext& level_;
    Observable<int> score_{0};
    Observable<float> mana_{0.0f};
    // The mana display is in its red zone (mana at 15 or below).
    bool redZone_ = false;
};

} // namespace tarbell
