/*
 * Fills the store cards from the store catalogue and grants a pack when its card is clicked.
 * SetUpCard finds a card's nodes, sets its picture, price and description, shrinks the price to
 * the card's width, and binds the click to a member action that receives the card name. The
 * actions grant through the current profile, and then Granted saves and writes the outcome to the
 * status text. StoreScreen and ZenStoreScreen differ only in which cards they set up.
 */
#include "store_screens.h"

#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "game/text_service.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/text.h"
#include "meta/profile_manager.h"
#include "profile_progress.h"
#include "store/store_manager.h"

#include <string>

namespace tarbell::screens {

using kesto::lib3d::node::Node;

namespace {

constexpr const char* kPicture = "data/store/purchase";

// Searches the card's whole subtree, so the node may sit at any depth. A miss throws Gluck naming
// both the node and the card.
Node& Inside(Node& card, std::string_view name, std::string_view card_name) {
    if (Node* node = card.find_node(kesto::Atom(name), true))
        return *node;
    throw kesto::Gluck("StoreScreen::SetUpCard", "Unable to find node " + std::string(name) +
                                                     " in " + std::string(card_name));
}

} // namespace

void StoreScreenBase::SetUpCard(std::string_view button, int picture, const StorePurchase& pack,
                                void (StoreScreenBase::*action)(std::string_view)) {
    Node& card = GetNode(button);
    // Picture number 3 gives "data/store/purchase3".
    SetNodePicture(Inside(card, "Picture", button), kPicture + std::to_string(picture));

    Node& price = Inside(card, "PriceText", button);
    SetNodeText(price, std::u16string_view(pack.price));
    // A label wider than the card allows is shrunk to fit.
    Node* max_width = nullptr;
    // MaxWidth must be a direct child: only the card's own children are searched here, unlike the
    // Inside lookups.
    for (const auto& child : card.children())
        if (child->get_name() == kesto::Atom("MaxWidth")) {
            max_width = child.get();
            break;
        }
    if (!max_width)
        throw kesto::Gluck("StoreScreen::SetUpCard",
                           "Unable to find node MaxWidth in " + std::string(button));
    // Only a Text node can be measured; other node kinds keep their scale. The width > 0 test also
    // rules out a zero divisor below.
    if (auto* text = dynamic_cast<kesto::lib3d::node::Text*>(&price)) {
        const float limit = max_width->get_position().x;
        const float width = text->get_text_rect().width;
        if (width > limit && width > 0) {
            // The scale is uniform: a label 150 wide with a limit of 120 gets 0.8 on every axis.
            const float m = limit / width;
            price.set_scale({m, m, m});
        }
    }
    SetNodeText(Inside(card, "PurchaseText", button),
                std::u16string_view(ExpandEscapes(pack.text)));

    // The name is copied into the lambda because the string_view argument can refer to a temporary
    // string, as OnMenuInitialized passes.
    const std::string name(button);
    GetButton(button).OnClickListeners().Add(
        [this, name, action](game::controls::Point) { (this->*action)(name); });
}

void StoreScreenBase::BindBackAndRestore() {
    GetButton("ButtonBack").OnClickListeners().Add([this](game::controls::Point) { Back(); });
    GetButton("ButtonRestore").OnClickListeners().Add([this](game::controls::Point) { Restore(); });
}

kesto::WideString StoreScreenBase::Text(std::string_view key) const {
    // Without a text service the lookup yields the not-found text instead of failing.
    if (const auto* texts = GetHost().GetService<game::TextService>())
        return texts->Lookup(kesto::Atom(key));
    return kesto::WideString(game::kTextNotFound);
}

void StoreScreenBase::Status(std::u16string_view text) {
    // StatusText is optional; without it the message is dropped.
    if (Node* status = FindNode("StatusText"))
        SetNodeText(*status, text);
}

void StoreScreenBase::Granted(const StorePurchase* pack, bool zen) {
    // The grant has already changed the profile by this point. This saves it and then reads the
    // wallet for the message.
    ProfileProgress().SaveProgress();
    const PlayerProfile& profile = ProfileManager::Instance()->Current();
    kesto::WideString text;
    // An endless pack says so rather than counting its points.
    if (pack && pack->points > 0 && pack->points < PlayerProfile::kEndlessManaPoints) {
        text = game::FormatText(Text("store_granted_mana"),
                                kesto::to_wide(std::to_string(pack->points)));
        if (zen)
            text += u" " + Text("store_granted_zen");
    } else {
        text = Text("store_granted_zen");
    }
    text += u" ";
    // The message ends with the wallet: the endless-mana text, or the point count formatted into
    // store_wallet.
    text += profile.HasEndlessMana()
                ? Text("store_wallet_endless")
                : game::FormatText(Text("store_wallet"),
                                   kesto::to_wide(std::to_string(profile.manaPoints)));
    Status(text);
}

void StoreScreenBase::Back() {
    Click();
    GetHost().GetScreenManager().Exit("#Pop");
}

void StoreScreenBase::Restore() {
    Click();
    Status(Text("store_nothing_to_restore"));
}

void StoreScreenBase::OnKey(kesto::input::InputEvent& event) {
    if (event.device == "Keyboard" && event.kind == kesto::input::kPressed &&
        event.control == "Esc") {
        // Esc pops the screen the way ButtonBack does, but without the click sound.
        event.handled = true;
        GetHost().GetScreenManager().Exit("#Pop");
    }
}

void StoreScreenBase::StoreCard(std::string_view name) {
    Click();
    // Character 6 is the digit after "Button": "Button3" gives '3' and catalogue index 2. A name
    // too short to hold a digit counts as card 1.
    const char digit = name.size() > 6 ? name[6] : '1';
    // Card 1 grants nothing and opens the Like screen on top.
    if (digit == '1') {
        GetHost().GetScreenManager().ExitPush("Like");
        return;
    }
    const StoreManager& store = StoreManager::Instance();
    const StorePurchase& pack = store.At(digit - '1');
    GrantPurchase(ProfileManager::Instance()->Current(), store, pack.identifier);
    Granted(&store.FindPurchase(pack.identifier), store.FindPurchase(pack.identifier).zenUnlock);
}

void StoreScreenBase::ZenUnlock(std::string_view) {
    Click();
    GrantZenUnlock(ProfileManager::Instance()->Current());
    Granted(nullptr, true);
}

void StoreScreenBase::EndlessMana(std::string_view) {
    Click();
    const StoreManager& store = StoreManager::Instance();
    GrantEndlessMana(ProfileManager::Instance()->Current(), store);
    // The endless-mana pack is passed so that its points decide whether Granted shows a count or
    // the Zen message.
    Granted(&store.At(StoreManager::kEndlessManaPack), true);
}

void StoreScreen::OnMenuInitialized() {
    const StoreManager& store = StoreManager::Instance();
    for (int b = 1; b <= kCards; ++b)
        SetUpCard("Button" + std::to_string(b), b, store.At(b - 1), &StoreScreen::StoreCard);
    BindBackAndRestore();
}

void ZenStoreScreen::OnMenuInitialized() {
    const StoreManager& store = StoreManager::Instance();
    SetUpCard("ButtonZenUnlock", 1, store.At(StoreManager::kZenUnlockPack),
              &ZenStoreScreen::ZenUnlock);
    SetUpCard("ButtonEndlessMana", 6, store.At(StoreManager::kEndlessManaPack),
              &ZenStoreScreen::EndlessMana);
    BindBackAndRestore();
}

} // namespace tarbell::screens
