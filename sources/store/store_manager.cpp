/*
 * Loads the store catalogue from XML and applies its packs to a player profile. Instance loads the
 * file into a process-wide slot on its first call, and Install swaps what that slot holds. Load
 * and Parse both hand the document to ReadPacks, which turns each Purchase element into a
 * StorePurchase, converts Price and Text to wide strings and checks Points and the pack count. The
 * Grant functions look a pack up and change zenUnlocked and manaPoints with a saturating sum; they
 * never save the profile.
 */
#include "store/store_manager.h"

#include "kesto/gluck.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/document.h"
#include "meta/player_profile.h"

#include <climits>

namespace tarbell {

namespace {

// Every error thrown in this file names this place, including the conversion errors that Wide
// turns into GluckBadResource.
constexpr const char* kLoadPlace = "StoreManager::Load";

// Instance and Install both reach the catalogue through this function-local slot, so
// Install(nullptr) makes the next Instance read the file again.
std::unique_ptr<StoreManager>& Slot() {
    static std::unique_ptr<StoreManager> catalogue;
    return catalogue;
}

std::string Where(const kesto::xml::parser::Node& element) {
    return "<" + element.GetName() + "> on line " + std::to_string(element.GetLine());
}

kesto::WideString Wide(const std::string& utf8, const kesto::xml::parser::Node& element,
                       std::string_view attribute, std::string_view resource) {
    // A conversion error is rethrown as GluckBadResource, so the message names the resource, the
    // element's line and the attribute instead of only the bad text.
    try {
        return kesto::to_wide(utf8, kLoadPlace);
    } catch (const kesto::Gluck&) {
        throw kesto::GluckBadResource(
            kLoadPlace, Where(element) + ": " + std::string(attribute) + " is not UTF-8 text",
            std::string(resource));
    }
}

std::vector<StorePurchase> ReadPacks(const kesto::xml::parser::Document& document,
                                     std::string_view resource) {
    std::vector<StorePurchase> packs;
    // Only direct children of the root named Purchase are read, in file order, so a pack's
    // position in the file is its role on the store screens.
    for (const kesto::xml::parser::Node& element : document.GetRoot().GetChildren("Purchase")) {
        StorePurchase pack;
        pack.identifier = element.GetAttribute("Identifier");
        pack.price = Wide(element.GetAttribute("Price"), element, "Price", resource);
        pack.text = Wide(element.GetAttribute("Text"), element, "Text", resource);
        const std::string points = element.GetAttribute("Points");
        int value = 0;
        // An empty or absent Points gets its own message. Any other text that does not convert is
        // quoted, as in Points "ten" is not a whole number.
        if (points.empty() || !kesto::xml::convert(points, value))
            throw kesto::GluckBadResource(
                kLoadPlace,
                Where(element) + (points.empty()
                                      ? ": has no Points"
                                      : ": Points \"" + points + "\" is not a whole number"),
                std::string(resource));
        pack.points = value;
        // Only the exact text "true" opens Zen; "True" or "1" leaves it false.
        pack.zenUnlock = element.GetAttribute("ZenUnlock") == "true";
        packs.push_back(std::move(pack));
    }
    // The count is checked after every element has passed its own checks, so a bad pack is
    // reported first; six good packs give "found 6".
    if (int(packs.size()) < StoreManager::kMinPurchases)
        throw kesto::GluckBadResource(
            kLoadPlace,
            "the store needs at least " + std::to_string(StoreManager::kMinPurchases) +
                " <Purchase> packs, found " + std::to_string(packs.size()),
            std::string(resource));
    return packs;
}

void AddPoints(PlayerProfile& profile, std::int32_t points) {
    // The sum is widened to long long before clamping so it cannot overflow: manaPoints of INT_MAX
    // - 10 plus 100 gives INT_MAX, and negative points stop at INT_MIN.
    const long long sum = (long long)profile.manaPoints + points;
    profile.manaPoints = std::int32_t(sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : sum);
}

} // namespace

const StoreManager& StoreManager::Instance() {
    std::unique_ptr<StoreManager>& slot = Slot();
    // If Load throws, the slot stays null, so the next Instance call tries the file again.
    if (!slot)
        slot = std::make_unique<StoreManager>(Load(kesto::FilesystemString(kFile)));
    return *slot;
}

void StoreManager::Install(std::unique_ptr<StoreManager> catalogue) {
    Slot() = std::move(catalogue);
}

StoreManager StoreManager::Load(const kesto::FilesystemString& name) {
    std::unique_ptr<kesto::xml::parser::Document> document =
        kesto::xml::parser::Document::load(name, kLoadPlace);
    StoreManager store;
    store.purchases_ = ReadPacks(*document, name.str());
    return store;
}

StoreManager StoreManager::Parse(std::string_view xml, std::string_view resourceName) {
    // Parse checks validity itself and reports the parser's error under resourceName.
    kesto::xml::parser::Document document(xml.data(), xml.size());
    if (!document.valid())
        throw kesto::GluckBadResource(kLoadPlace, "malformed XML: " + document.error(),
                                      std::string(resourceName));
    StoreManager store;
    store.purchases_ = ReadPacks(document, resourceName);
    return store;
}

const StorePurchase& StoreManager::FindPurchase(std::string_view identifier) const {
    for (const StorePurchase& pack : purchases_)
        if (pack.identifier == identifier)
            return pack;
    // This fallback needs a non-empty catalogue; catalogues built by Load or Parse hold at least
    // seven packs.
    return purchases_.front();
}

kesto::WideString ExpandEscapes(const kesto::WideString& text) {
    kesto::WideString out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a backslash followed by n or t is replaced; a trailing backslash or one before any
        // other character is copied. Written as three characters, backslash backslash n becomes
        // one backslash and a line break.
        if (text[i] == u'\\' && i + 1 < text.size() &&
            (text[i + 1] == u'n' || text[i + 1] == u't')) {
            out.push_back(text[i + 1] == u'n' ? u'\n' : u'\t');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void GrantPurchase(PlayerProfile& profile, const StoreManager& store, std::string_view identifier) {
    const StorePurchase& pack = store.FindPurchase(identifier);
    // A pack can only open Zen, never close it.
    if (pack.zenUnlock)
        profile.zenUnlocked = true;
    AddPoints(profile, pack.points);
}

void GrantZenUnlock(PlayerProfile& profile) {
    profile.zenUnlocked = true;
}

void GrantEndlessMana(PlayerProfile& profile, const StoreManager& store) {
    profile.zenUnlocked = true;
    // At uses vector::at, so a catalogue of five or fewer packs throws std::out_of_range here.
    AddPoints(profile, store.At(StoreManager::kEndlessManaPack).points);
}

} // namespace tarbell
