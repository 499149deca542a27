#pragma once
// The store's packs, read once from "data/store/store.xml": every
// "Purchase" child of the root (any name) is one pack, in file order, with
// the attributes
//   Identifier  the key the pack is found by (bytes)
//   Price       the label on the pack's button (UTF-8)
//   Points      mana points the pack adds (whole number; required)
//   Text        the pack's description (UTF-8; "\n" and "\t" written as
//               two characters become a line break and a tab on screen)
//   ZenUnlock   opens the Zen series exactly when it is "true"
// Other attributes and elements are ignored.
//
// The packs are the game's own rewards: taking one grants it at once, and
// nothing is paid or sent anywhere. Positions have fixed roles on the store
// screens, so a catalogue needs at least seven packs:
//   0      the store's first button (it leads to the Like screen)
//   1..5   the store's buttons 2..6, granted by them
//   5      also the Zen store's endless-mana button
//   6      the Zen store's unlock button (its label and text)
//
// A missing file, malformed XML, a pack without a whole-number "Points" and
// a catalogue of fewer than seven packs throw GluckBadResource naming the
// file (and the element with its line). Main thread only.

#include "kesto/text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell {
class PlayerProfile;
}

namespace kesto {
class FilesystemString;
}

namespace tarbell {

struct StorePurchase {
    std::int32_t points = 0;
    std::string identifier;
    kesto::WideString price;
    kesto::WideString text;
    bool zenUnlock = false;
};

class StoreManager {
public:
    static constexpr std::string_view kFile = "data/store/store.xml";
    static constexpr int kMinPurchases = 7;
    // The pack the Zen store's endless-mana button shows and grants, and
    // the one whose label the Zen store's unlock button shows.
    static constexpr int kEndlessManaPack = 5;
    static constexpr int kZenUnlockPack = 6;

    // The catalogue of the game's data, loaded by the first call.
    static const StoreManager& Instance();
    // Replaces the process-wide catalogue (tests); null loads the file again
    // at the next Instance().
    static void Install(std::unique_ptr<StoreManager> catalogue);

    static StoreManager Load(const kesto::FilesystemString& name);
    // Reads catalogue text in memory; resourceName names it in errors.
    static StoreManager Parse(std::string_view xml, std::string_view resourceName = kFile);

    int Count() const { return int(purchases_.size()); }
    const StorePurchase& At(int position) const { return purchases_.at(std::size_t(position)); }
    // The first pack with exactly that identifier; the first pack of the
    // catalogue when none has it.
    const StorePurchase& FindPurchase(std::string_view identifier) const;

private:
    std::vector<StorePurchase> purchases_;
};

// A pack's text as the screen shows it: backslash + "n" becomes a line
// break, backslash + "t" a tab.
kesto::WideString ExpandEscapes(const kesto::WideString& text);

// Grants on one profile; none of them saves it.
// The pack found by that identifier: Zen opens when the pack says so, then
// its points join the wallet (the sum saturates at the int range).
void GrantPurchase(PlayerProfile& profile, const StoreManager& store, std::string_view identifier);
// The Zen store's unlock button: Zen opens, no points.
void GrantZenUnlock(PlayerProfile& profile);
// The Zen store's endless-mana button: Zen opens and the points of the
// endless-mana pack join the wallet.
void GrantEndlessMana(PlayerProfile& profile, const StoreManager& store);

} // namespace tarbell
