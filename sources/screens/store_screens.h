#pragma once
// The store and the Zen store: the game's packs of mana (and the Zen
// series), each on a card with its picture, label and description, taken
// with one click. The packs are the game's own gifts: a pack is granted to
// the current player at once and saved, nothing is bought and nothing is
// sent anywhere; "StatusText" (when the document has it) says what was
// given.
//
// Store: cards "Button1" .. "Button6" show the catalogue's packs 0 .. 5
// (pictures "data/store/purchase1" .. 6). The first card leads to the Like
// screen (ExitPush "Like"); cards 2 .. 6 grant their pack. "ButtonBack"
// pops back to the screen below (the menu or the game), "ButtonRestore"
// says there is nothing to restore.
//
// Zen store: "ButtonZenUnlock" (picture 1, label of pack 6) opens the Zen
// series; "ButtonEndlessMana" (picture 6, pack 5) opens it and adds the
// endless-mana pack's points.
//
// Each card node holds "Picture", "PriceText" and "PurchaseText" anywhere
// below it and a direct child "MaxWidth" whose x is the widest a label may
// be: a wider label is scaled down to that width. A missing control or
// node fails the screen with GluckBadResource naming the document.
// Main thread only.

#include "menu_screen.h"

#include <string>
#include <string_view>

namespace tarbell {
class StoreManager;
struct StorePurchase;
} // namespace tarbell

namespace tarbell::screens {

class StoreScreenBase : public MenuScreen {
public:
    static constexpr const char* kDecorations = "data/decorations/store.xml";

protected:
    std::string GetDecorationsPath() const override { return kDecorations; }
    void OnKey(kesto::input::InputEvent& event) override;

    // Fills the card named button and binds its click.
    void SetUpCard(std::string_view button, int picture, const StorePurchase& pack,
                   void (StoreScreenBase::*action)(std::string_view));
    void BindBackAndRestore();
    // Saves the current player and shows what the pack gave.
    void Granted(const StorePurchase* pack, bool zen);
    void Status(std::u16string_view text);
    kesto::WideString Text(std::string_view key) const;

    void Back();
    void Restore();
    // Store cards.
    void StoreCard(std::string_view name);
    // Zen store cards.
    void ZenUnlock(std::string_view name);
    void EndlessMana(std::string_view name);
};

class StoreScreen : public StoreScreenBase {
public:
    static constexpr int kCards = 6;

protected:
    void OnMenuInitialized() override;
};

class ZenStoreScreen : public StoreScreenBase {
protected:
    void OnMenuInitialized() override;
};

} // namespace tarbell::screens
