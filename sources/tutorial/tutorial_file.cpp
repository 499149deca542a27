/*
 * Turns the bytes of a tutorial file into a TutorialDef. ReadTutorial opens the resource and hands
 * all of its bytes to ParseTutorial. ParseTutorial checks that the XML is well formed and passes
 * each child of the root to ReadHint, which reads the hint's attributes and its ShowAction and
 * HideAction children through ReadTrigger. Each problem ends in Refuse, which throws at once, so a
 * caller gets either the whole definition or an exception; nothing is ever half read.
 */
#include "tutorial/tutorial_file.h"

#include "kesto/gluck.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/document.h"

#include <functional>
#include <libxml/tree.h>
#include <string>

namespace tarbell {

namespace {

// Every GluckBadResource thrown from this file names this place, whichever helper raised it.
constexpr const char* kPlace = "tarbell::ReadTutorial";

using kesto::xml::parser::Node;

[[noreturn]] void Refuse(const std::string& resource, const Node& element,
                         const std::string& problem) {
    throw kesto::GluckBadResource(kPlace,
                                  "line " + std::to_string(element.GetLine()) + ": <" +
                                      element.GetName() + "> " + problem,
                                  resource);
}

// Calls read(name, value) for every attribute of the element, in order.
void ForEachAttribute(const Node& element,
                      const std::function<void(const std::string&, const std::string&)>& read) {
    // A node with no raw libxml2 element yields no attributes. Otherwise this walks libxml2's
    // attribute list in document order and reads each value back by name.
    for (const xmlAttr* a = element.raw() ? element.raw()->properties : nullptr; a; a = a->next) {
        const std::string name = reinterpret_cast<const char*>(a->name);
        read(name, element.GetAttribute(name));
    }
}

int ReadInt(const std::string& resource, const Node& element, const std::string& name,
            const std::string& value) {
    int out = 0;
    // Anything convert cannot read as a whole number is refused and quoted in the message, for
    // example MinimumTime="2s".
    if (!kesto::xml::convert(value, out))
        Refuse(resource, element, name + " \"" + value + "\" is not a whole number");
    return out;
}

bool ReadBool(const std::string& resource, const Node& element, const std::string& name,
              const std::string& value) {
    bool out = false;
    if (!kesto::xml::convert(value, out))
        Refuse(resource, element, name + " \"" + value + "\" is not true or false");
    return out;
}

// Value is required. Color and StepsCount are optional, and any other attribute is refused.
TriggerDef ReadTrigger(const std::string& resource, const Node& element) {
    TriggerDef trigger;
    bool hasValue = false;
    ForEachAttribute(element, [&](const std::string& name, const std::string& value) {
        if (name == "Value") {
            trigger.word = value;
            hasValue = true;
        } else if (name == "Color") {
            // An empty colour means any colour.
            if (!value.empty())
                trigger.colour = ReadInt(resource, element, name, value);
        } else if (name == "StepsCount") {
            trigger.stepsCount = ReadInt(resource, element, name, value);
        } else {
            Refuse(resource, element, "has an unknown attribute " + name);
        }
    });
    // Value="" is refused just like a missing Value, so a trigger always has a word.
    if (!hasValue || trigger.word.empty())
        Refuse(resource, element, "needs a Value naming its trigger");
    // A word that is not in kTriggerKinds becomes a Named trigger, so a misspelt level event turns
    // into a name the game would have to send.
    trigger.kind = kTriggerKinds.find(trigger.word).value_or(TriggerKind::Named);
    // AfterStepsCount has to count at least one step. A StepsCount that is zero or negative, or
    // left at a default that is not positive, is refused.
    if (trigger.kind == TriggerKind::AfterStepsCount && trigger.stepsCount <= 0)
        Refuse(resource, element, "AfterStepsCount needs a StepsCount of 1 or more");
    return trigger;
}

// Attributes are read in any order and later checked as a whole. Only Scene is required; the other
// flags keep the HintDef defaults.
HintDef ReadHint(const std::string& resource, const Node& element) {
    HintDef hint;
    ForEachAttribute(element, [&](const std::string& name, const std::string& value) {
        if (name == "Scene")
            hint.scene = value;
        else if (name == "FastAppear")
            hint.fastAppear = ReadBool(resource, element, name, value);
        else if (name == "DisableOnEndlessMana")
            hint.disableOnEndlessMana = ReadBool(resource, element, name, value);
        else if (name == "DisableGameActions")
            hint.disableGameActions = ReadBool(resource, element, name, value);
        else if (name == "MinimumTime")
            hint.minimumTime = ReadInt(resource, element, name, value);
        else
            Refuse(resource, element, "has an unknown attribute " + name);
    });
    if (hint.scene.empty())
        Refuse(resource, element, "needs a Scene");
    for (const Node& child : element.GetChildren()) {
        const std::string name = child.GetName();
        // slot points at the field the child fills, or is null when the element is neither kind of
        // trigger.
        std::optional<TriggerDef>* slot = name == "ShowAction"   ? &hint.show
                                          : name == "HideAction" ? &hint.hide
                                                                 : nullptr;
        if (!slot)
            Refuse(resource, child, "is not a ShowAction or a HideAction");
        // A second ShowAction or HideAction in one hint is refused instead of replacing the first.
        if (slot->has_value())
            Refuse(resource, child, "is given twice in one hint");
        *slot = ReadTrigger(resource, child);
    }
    return hint;
}

} // namespace

// The root element's name is never looked at. A root with no children gives a tutorial with no
// hints.
TutorialDef ParseTutorial(std::string_view bytes, const std::string& resource) {
    kesto::xml::parser::Document document(bytes.data(), bytes.size());
    if (!document.valid())
        throw kesto::GluckBadResource(kPlace, "malformed XML: " + document.error(), resource);
    TutorialDef tutorial;
    // Hints keep file order, and that order is the order Tutorial steps through them.
    for (const Node& element : document.GetRoot().GetChildren()) {
        if (element.GetName() != "Hint")
            Refuse(resource, element, "is not a Hint");
        tutorial.hints.push_back(ReadHint(resource, element));
    }
    return tutorial;
}

// A missing file gives nullopt, while a file that exists but does not read throws. Callers can
// tell "no tutorial" apart from "broken tutorial".
std::optional<TutorialDef> ReadTutorial(const kesto::FilesystemString& file) {
    std::unique_ptr<kesto::resource::Resource> stream = kesto::resource::create_resource(file);
    if (!stream)
        return std::nullopt;
    // The vector holds the bytes for the whole ParseTutorial call, which copies what it keeps into
    // std::string fields before returning.
    std::vector<std::uint8_t> bytes = kesto::resource::read_all(*stream);
    return ParseTutorial(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file.str());
}

} // namespace tarbell
